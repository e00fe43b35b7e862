// @vitest-environment jsdom
import type { Editor } from '@tiptap/core';
import { describe, expect, it } from 'vitest';
import { setFindQuery } from '../../editor';
import { docOf, pageEditors, paragraph } from '../../editor/testing/pageEditorHarness';
import { shownStateTracker } from './shownStateTracker';

const editors = pageEditors();
const bold = (text: string) => ({ type: 'text', text, marks: [{ type: 'bold' }] });

describe('what the page controls show, after a transaction', () => {
  it.each<[string, boolean, (editor: Editor) => void]>([
    ['typing a letter in plain text', false, (e) => e.commands.insertContent('x')],
    ['moving the caret within plain text', false, (e) => e.commands.setTextSelection(3)],
    ['moving the caret into bold text', true, (e) => e.commands.setTextSelection(12)],
    ['turning bold on at the caret', true, (e) => e.commands.toggleBold()],
    ['turning the block into a heading', true, (e) => e.commands.setHeading({ level: 2 })],
    ['starting a search', true, (e) => setFindQuery(e, 'düz', false)],
  ])('%s: changed = %s', async (_case, changed, act) => {
    const editor = await editors.open(docOf(paragraph('düz metin ', bold('kalın'))));
    editor.commands.setTextSelection(2);
    const shownChanged = shownStateTracker(editor);
    act(editor);
    expect(shownChanged()).toBe(changed);
    expect(shownChanged()).toBe(false);
  });

  it('while a search is active, typing that changes the hits counts as a change', async () => {
    const editor = await editors.open(docOf(paragraph('düz metin')));
    setFindQuery(editor, 'düz', false);
    const shownChanged = shownStateTracker(editor);
    editor.commands.insertContentAt(1, 'düz ');
    expect(shownChanged()).toBe(true);
  });
});
