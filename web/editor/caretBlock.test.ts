// @vitest-environment jsdom
import { TextSelection } from '@tiptap/pm/state';
import { describe, expect, test } from 'vitest';
import { CARET_BLOCK_CLASS, caretBlockKey } from './caretBlock';
import { docOf, pageEditors, paragraph } from './testing/pageEditorHarness';

const pages = pageEditors();

describe('caret block', () => {
  test('marks the top-level blocks of the selection’s ends, and follows the edits', async () => {
    const page = await pages.open(
      docOf(paragraph('bir'), { type: 'bulletList', content: [{ type: 'listItem', content: [paragraph('madde')] }] }, paragraph('üç')),
    );
    const marked = () => [...page.view.dom.querySelectorAll(`.${CARET_BLOCK_CLASS}`)].map((e) => e.tagName.toLowerCase() + ':' + e.textContent);

    page.view.dispatch(page.state.tr.setSelection(TextSelection.create(page.state.doc, 2)));
    expect(marked()).toEqual(['p:bir']);
    page.view.dispatch(page.state.tr.insertText('x'));
    expect(marked()).toEqual(['p:bxir']);
    expect(caretBlockKey.getState(page.state)!.find()).toHaveLength(1);

    // From inside the list's item to the last paragraph: the whole list and the paragraph.
    page.view.dispatch(page.state.tr.setSelection(TextSelection.create(page.state.doc, 10, page.state.doc.content.size - 1)));
    expect(marked()).toEqual(['ul:madde', 'p:üç']);
  });
});
