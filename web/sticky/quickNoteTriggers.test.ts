// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { installQuickNoteTriggers, QUICK_NOTE_EVENT } from './quickNoteTriggers';

function setUp(state: { user: unknown; dialog: unknown }) {
  const quickNote = vi.fn(async () => null);
  const remove = installQuickNoteTriggers(window, { getState: () => state, quickNote });
  return { quickNote, remove };
}

const key = (init: KeyboardEventInit) => window.dispatchEvent(new KeyboardEvent('keydown', { code: 'KeyN', key: 'n', ...init }));

describe('quick-note triggers', () => {
  it('Alt+N and the shell event open a quick note', () => {
    const { quickNote, remove } = setUp({ user: {}, dialog: null });
    key({ altKey: true });
    window.dispatchEvent(new CustomEvent(QUICK_NOTE_EVENT));
    expect(quickNote).toHaveBeenCalledTimes(2);
    remove();
    key({ altKey: true });
    expect(quickNote).toHaveBeenCalledTimes(2);
  });

  it.each([
    [{ altKey: true, ctrlKey: true }],
    [{ altKey: true, metaKey: true }],
    [{ altKey: false }],
    [{ altKey: true, code: 'KeyM', key: 'm' }],
  ])('ignores %j', (init) => {
    const { quickNote, remove } = setUp({ user: {}, dialog: null });
    key(init);
    expect(quickNote).not.toHaveBeenCalled();
    remove();
  });

  it('does nothing while a dialog is open or before a user is present', () => {
    for (const state of [{ user: {}, dialog: { type: 'search' } }, { user: null, dialog: null }]) {
      const { quickNote, remove } = setUp(state);
      key({ altKey: true });
      window.dispatchEvent(new CustomEvent(QUICK_NOTE_EVENT));
      expect(quickNote).not.toHaveBeenCalled();
      remove();
    }
  });
});
