// @vitest-environment jsdom
import type { Editor } from '@tiptap/core';
import { yXmlFragmentToProsemirrorJSON } from '@tiptap/y-tiptap';
import { expect, test } from 'vitest';
import * as Y from 'yjs';
import { insertImageAt } from './insertImageAt';
import { isRemoteChange } from './isRemoteChange';
import { CONTENT_FIELD } from './pageEditorExtensions';
import { pageEditors } from './testing/pageEditorHarness';

const pages = pageEditors();
const open = (doc: Y.Doc) => pages.open(doc);

/** What a device writes to its file and another device merges: the whole state as one update. */
function otherDevice(doc: Y.Doc): Y.Doc {
  const copy = new Y.Doc();
  Y.applyUpdate(copy, Y.encodeStateAsUpdate(doc));
  return copy;
}

function type(editor: Editor, text: string): void {
  editor.commands.insertContent(text);
}

/** Edits a page the way the toolbar and keyboard do, touching every kind of stored content. */
function writePage(editor: Editor): void {
  // `editor.commands` makes its transaction when read: read it afresh for every command.
  const c = new Proxy({} as Editor['commands'], { get: (_target, name) => editor.commands[name as keyof Editor['commands']] });
  c.focus('start');
  c.setHeading({ level: 2 });
  type(editor, 'Başlık');
  c.splitBlock();
  c.setParagraph();
  c.toggleBold();
  type(editor, 'kalın ');
  c.toggleBold();
  c.toggleHighlight({ color: 'green' });
  type(editor, 'yeşil');
  c.toggleHighlight({ color: 'green' });
  c.toggleHighlight({ color: 'purple-from-elsewhere' });
  type(editor, ' mor');
  c.unsetHighlight();
  c.setFont({ family: 'georgia', size: 14 });
  type(editor, ' büyük');
  c.setFont({ family: null, size: null });
  type(editor, ' bağ');
  const end = editor.state.selection.from;
  c.setTextSelection({ from: end - 3, to: end });
  c.setLink({ href: 'https://ornek.test' });
  c.setTextSelection(end);
  c.unsetAllMarks();
  c.splitBlock();
  c.toggleTaskList();
  type(editor, 'yapıldı');
  c.splitListItem('taskItem');
  type(editor, 'alt madde');
  c.sinkListItem('taskItem');
  c.splitListItem('taskItem');
  c.liftListItem('taskItem');
  c.liftListItem('taskItem');
  c.insertTable({ rows: 3, cols: 3, withHeaderRow: true });
  type(editor, 'hücre | 1');
  c.goToNextCell();
  c.toggleItalic();
  type(editor, 'italik');
  c.toggleItalic();
  c.addRowAfter();
  c.addColumnAfter();
  // Check the first task item, as its check box does.
  editor.state.doc.descendants((node, pos) => {
    if (node.type.name === 'taskItem' && node.textContent.startsWith('yapıldı')) {
      c.command(({ tr }) => {
        tr.setNodeMarkup(pos, undefined, { ...node.attrs, checked: true });
        return true;
      });
      return false;
    }
    return true;
  });
  c.setTextSelection(editor.state.doc.content.size - 1);
  insertImageAt(editor, { src: '/api/files/0b5e1c52-8d3a-4f60-9a1e-3c2d5b6e7f80', alt: 'Çizim', drawing: true, width: 240 });
  insertImageAt(editor, { src: '/api/files/5d1f0a2b-1c3e-4d5f-8a9b-0c1d2e3f4a5b', alt: 'foto' });
  c.toggleCodeBlock();
  type(editor, 'const x = 1;');
  c.exitCode();
  c.setHorizontalRule();
  c.toggleBlockquote();
  type(editor, 'alıntı');
}

test('a page edited here reads back identically on another device, through its editor and without one', async () => {
  const mine = new Y.Doc();
  const editor = await open(mine);
  writePage(editor);
  const written = editor.getJSON();

  const theirs = otherDevice(mine);
  const reader = await open(theirs);
  expect(reader.getJSON()).toEqual(written);
  expect(reader.getHTML()).toBe(editor.getHTML());
  // A reader without an editor (backup, history) gets the same page from the stored XML alone.
  const raw = yXmlFragmentToProsemirrorJSON(theirs.getXmlFragment(CONTENT_FIELD));
  expect(editor.schema.nodeFromJSON(raw).toJSON()).toEqual(written);

  // The stored form itself: node and mark names with their attributes.
  const stored = JSON.stringify(written);
  for (const piece of [
    '{"type":"heading","attrs":{"level":2}',
    '{"type":"highlight","attrs":{"color":"green"}}',
    '{"type":"highlight","attrs":{"color":"purple-from-elsewhere"}}',
    '{"type":"font","attrs":{"family":"georgia","size":14}}',
    '{"type":"link","attrs":{"href":"https://ornek.test","target":"_blank","rel":"noopener noreferrer nofollow","class":null,"title":null}}',
    '{"type":"taskItem","attrs":{"checked":true}',
    '{"type":"taskItem","attrs":{"checked":false}',
    '{"type":"tableHeader","attrs":{"colspan":1,"rowspan":1,"colwidth":null}',
    '{"type":"tableCell","attrs":{"colspan":1,"rowspan":1,"colwidth":null}',
    '{"type":"image","attrs":{"src":"/api/files/0b5e1c52-8d3a-4f60-9a1e-3c2d5b6e7f80","alt":"Çizim","title":null,"width":240,"height":null,"drawing":true}}',
    '{"type":"codeBlock","attrs":{"language":null}',
    '{"type":"horizontalRule"}',
    '{"type":"blockquote"',
  ]) {
    expect(stored).toContain(piece);
  }
  expect(written.content!.at(-1)).toEqual({ type: 'paragraph' });
});

test('edits from both devices merge, undo takes back only this editor’s own changes, and only merges count as remote', async () => {
  const mine = new Y.Doc();
  const editor = await open(mine);
  const remote: boolean[] = [];
  editor.on('transaction', ({ transaction }) => {
    if (transaction.docChanged) remote.push(isRemoteChange(transaction));
  });
  editor.commands.insertContent('mine');
  const theirs = otherDevice(mine);
  const other = await open(theirs);
  other.commands.setTextSelection(1);
  other.commands.insertContent('theirs ');
  Y.applyUpdate(mine, Y.encodeStateAsUpdate(theirs));
  expect(editor.state.doc.textContent).toBe('theirs mine');
  editor.commands.undo();
  expect(editor.state.doc.textContent).toBe('theirs ');
  editor.commands.redo();
  expect(editor.state.doc.textContent).toBe('theirs mine');
  Y.applyUpdate(theirs, Y.encodeStateAsUpdate(mine));
  expect(other.getJSON()).toEqual(editor.getJSON());
  // Typing, the merge from the other device, undo, redo.
  expect(remote).toEqual([false, true, false, false]);
});
