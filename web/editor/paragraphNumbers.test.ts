// @vitest-environment jsdom
import type { Editor, JSONContent } from '@tiptap/core';
import { Slice, Fragment } from '@tiptap/pm/model';
import { TextSelection } from '@tiptap/pm/state';
import { describe, expect, test } from 'vitest';
import type { BlockDecorations } from './blockDecorations';
import { CONTENT_FIELD } from './pageEditorExtensions';
import { NUMBER_ATTRIBUTE, paragraphNumberDecorations, paragraphNumbersKey } from './paragraphNumbers';
import { docOf, pageEditors, paragraph } from './testing/pageEditorHarness';

const pages = pageEditors();

const list = (type: string, ...items: string[]): JSONContent => ({
  type,
  content: items.map((text) => ({ type: type === 'taskList' ? 'taskItem' : 'listItem', content: [paragraph(text)] })),
});

/** Each decoration as "from-to:number", in document order. */
function described(set: BlockDecorations): string[] {
  return set.find().map((d) => `${d.from}-${d.to}:${(d as unknown as { type: { attrs: Record<string, string> } }).type.attrs[NUMBER_ATTRIBUTE]}`);
}

const kept = (page: Editor) => described(paragraphNumbersKey.getState(page.state)!.decorations);
const fromScratch = (page: Editor) => described(paragraphNumberDecorations(page.state.doc));

/** The numbers the page's elements carry, in document order. */
const shown = (page: Editor) => [...page.view.dom.querySelectorAll(`[${NUMBER_ATTRIBUTE}]`)].map((e) => `${e.tagName.toLowerCase()}:${e.getAttribute(NUMBER_ATTRIBUTE)}`);

function caretAt(page: Editor, pos: number): void {
  page.view.dispatch(page.state.tr.setSelection(TextSelection.create(page.state.doc, pos)));
}

describe('paragraph numbers', () => {
  test('every top-level block and every item of a top-level list, not nested items', async () => {
    const page = await pages.open(
      docOf(
        { type: 'heading', attrs: { level: 1 }, content: [{ type: 'text', text: 'Başlık' }] },
        paragraph('bir'),
        list('bulletList', 'a', 'b'),
        { type: 'orderedList', content: [{ type: 'listItem', content: [paragraph('c'), list('bulletList', 'iç')] }] },
        list('taskList', 'görev'),
        { type: 'blockquote', content: [paragraph('alıntı'), paragraph('iki')] },
        { type: 'codeBlock', content: [{ type: 'text', text: 'kod' }] },
      ),
    );
    // The editor keeps a paragraph after a closing code block.
    expect(shown(page)).toEqual(['h1:1', 'p:2', 'li:3', 'li:4', 'li:5', 'li:6', 'blockquote:7', 'pre:8', 'p:9']);
    expect(kept(page)).toEqual(fromScratch(page));
  });

  // Each edit runs on a fresh page of the same blocks; the kept numbering must equal one made from scratch.
  const start = () => docOf(paragraph('bir'), paragraph('iki'), list('bulletList', 'a', 'b'), paragraph('üç'));
  test.each<[string, (page: Editor) => void, string[]]>([
    ['typing inside a block', (page) => page.view.dispatch(page.state.tr.insertText('x', 3)), ['p:1', 'p:2', 'li:3', 'li:4', 'p:5']],
    ['splitting a block', (page) => (caretAt(page, 3), page.commands.splitBlock()), ['p:1', 'p:2', 'p:3', 'li:4', 'li:5', 'p:6']],
    ['joining two blocks', (page) => page.view.dispatch(page.state.tr.delete(4, 6)), ['p:1', 'li:2', 'li:3', 'p:4']],
    ['turning a paragraph into a heading', (page) => (caretAt(page, 6), page.commands.setHeading({ level: 2 })), ['p:1', 'h2:2', 'li:3', 'li:4', 'p:5']],
    ['wrapping a paragraph in a list', (page) => (caretAt(page, 2), page.commands.toggleBulletList()), ['li:1', 'p:2', 'li:3', 'li:4', 'p:5']],
    ['a new list item', (page) => (caretAt(page, 13), page.commands.splitListItem('listItem')), ['p:1', 'p:2', 'li:3', 'li:4', 'li:5', 'p:6']],
    [
      'a block replaced by a block of its kind',
      (page) => page.view.dispatch(page.state.tr.replace(5, 10, new Slice(Fragment.from(page.state.schema.nodes.heading.create({ level: 3 }, page.state.schema.text('yeni'))), 0, 0))),
      ['p:1', 'h3:2', 'li:3', 'li:4', 'p:5'],
    ],
    ['deleting everything', (page) => page.commands.clearContent(), ['p:1']],
    ['typing in a list item', (page) => page.view.dispatch(page.state.tr.insertText('x', 13)), ['p:1', 'p:2', 'li:3', 'li:4', 'p:5']],
    [
      'pasting two paragraphs inside a paragraph',
      (page) => page.view.dispatch(page.state.tr.replace(2, 2, new Slice(Fragment.from([page.state.schema.nodes.paragraph.create(null, page.state.schema.text('x')), page.state.schema.nodes.paragraph.create(null, page.state.schema.text('y'))]), 1, 1))),
      ['p:1', 'p:2', 'p:3', 'li:4', 'li:5', 'p:6'],
    ],
    ['deleting from inside a paragraph to inside a list item', (page) => page.view.dispatch(page.state.tr.delete(7, 13)), ['p:1', 'p:2', 'li:3', 'p:4']],
    ['bolding text across blocks', (page) => page.chain().setTextSelection({ from: 2, to: 24 }).toggleBold().run(), ['p:1', 'p:2', 'li:3', 'li:4', 'p:5']],
  ])('%s keeps the numbers right', async (_name, edit, expected) => {
    const page = await pages.open(start());
    edit(page);
    expect(kept(page)).toEqual(fromScratch(page));
    expect(shown(page)).toEqual(expected);
  });

  test('a change merged from another device is numbered too', async () => {
    const page = await pages.open(start());
    const fragment = (page.extensionManager.extensions.find((e) => e.name === 'collaboration')!.options as { document: import('yjs').Doc }).document.getXmlFragment(CONTENT_FIELD);
    fragment.delete(0, 1);
    expect(kept(page)).toEqual(fromScratch(page));
    expect(shown(page)).toEqual(['p:1', 'li:2', 'li:3', 'p:4']);
  });
});
