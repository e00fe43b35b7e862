import type { Editor } from '@tiptap/core';
import { expect, test, vi } from 'vitest';
import { currentEditor } from './currentEditor';

test('the mounted view’s editor is current until it unregisters; a stale unregistration changes nothing', () => {
  const first = {} as Editor;
  const second = {} as Editor;
  const seen = vi.fn();
  const stop = currentEditor.subscribe(seen);
  const unregisterFirst = currentEditor.register(first);
  const unregisterSecond = currentEditor.register(second);
  unregisterFirst();
  expect(currentEditor.get()).toBe(second);
  unregisterSecond();
  expect(currentEditor.get()).toBeNull();
  stop();
  currentEditor.register(first)();
  expect(seen.mock.calls).toEqual([[first], [second], [null]]);
});
