// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { docOf, pageEditors, paragraph } from './testing/pageEditorHarness';

const pages = pageEditors();

afterEach(() => vi.restoreAllMocks());

describe('a page editor while the user types', () => {
  // A timer per key is a task of its own that can fall just before the next key and hold it up.
  it('leaves no timer behind an edit', async () => {
    const editor = await pages.open(docOf(paragraph('Bir')));
    const timers = vi.spyOn(globalThis, 'setTimeout');
    for (const letter of 'abc') editor.chain().focus('end').insertContent(letter).run();
    expect(editor.getText()).toBe('Birabc');
    expect(timers).not.toHaveBeenCalled();
  });
});
