// @vitest-environment jsdom
import { afterEach, expect, test } from 'vitest';
import { insertImageAt } from '../editor/insertImageAt';
import { mountPageEditor } from '../editor/testing/pageEditorHarness';
import { LocalBackend } from '../storage/LocalBackend';
import { SharedFolder } from '../storage/testing/SharedFolder';
import { LocalPageSource } from './LocalPageSource';
import type { PageRow, TreeView } from './types';

const cleanups: (() => void)[] = [];
afterEach(() => {
  while (cleanups.length) cleanups.pop()!();
});

test('a page edited through the editor and saved reads back identically on a second device', async () => {
  const folder = new SharedFolder();
  const laptop = new LocalBackend(folder.device('laptop'), { pollMs: 0 });
  await laptop.ready;
  const tree = (await laptop.handle('GET', '/api/tree')) as TreeView;
  const section = tree.sections.find((s) => s.parentId === null)!;
  const created = (await laptop.handle('POST', '/api/pages', { sectionId: section.id, title: 'Biçimler' })) as PageRow;

  const source = LocalPageSource.open(laptop, created.id);
  cleanups.push(() => source.destroy());
  const editor = await mountPageEditor(source.doc);
  cleanups.push(() => editor.destroy());
  editor.commands.focus('start');
  editor.commands.setHeading({ level: 2 });
  editor.commands.insertContent('Başlık');
  editor.commands.splitBlock();
  editor.commands.setParagraph();
  editor.commands.toggleHighlight({ color: 'yellow' });
  editor.commands.insertContent('fosforlu');
  editor.commands.unsetHighlight();
  editor.commands.setFont({ family: 'georgia', size: 16 });
  editor.commands.insertContent(' yazı tipi');
  editor.commands.setFont({ family: null, size: null });
  editor.commands.splitBlock();
  editor.commands.toggleTaskList();
  editor.commands.insertContent('görev');
  editor.commands.splitListItem('taskItem');
  editor.commands.liftListItem('taskItem');
  editor.commands.insertTable({ rows: 2, cols: 2, withHeaderRow: true });
  editor.commands.insertContent('hücre');
  editor.commands.setTextSelection(editor.state.doc.content.size - 1);
  insertImageAt(editor, { src: '/api/files/0b5e1c52-8d3a-4f60-9a1e-3c2d5b6e7f80', alt: 'resim', width: 200 });
  source.addSticky({ kind: 'note', text: 'yapışkan', x: 10, y: 20, w: 208, h: 150 });
  const written = editor.getJSON();

  await laptop.flushAll();

  const desktop = new LocalBackend(folder.device('desktop'), { pollMs: 0 });
  await desktop.ready;
  const other = LocalPageSource.open(desktop, created.id);
  cleanups.push(() => other.destroy());
  await new Promise((resolve) => setTimeout(resolve, 0));
  const reader = await mountPageEditor(other.doc);
  cleanups.push(() => reader.destroy());
  // The page loads from the files asynchronously; wait until its content has arrived.
  for (let i = 0; i < 100 && JSON.stringify(reader.getJSON()) !== JSON.stringify(written); i++) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  expect(reader.getJSON()).toEqual(written);
  expect(reader.getHTML()).toBe(editor.getHTML());
  expect(other.getSnapshot().stickies).toEqual([expect.objectContaining({ kind: 'note', text: 'yapışkan', x: 10, y: 20 })]);
  const stored = JSON.stringify(written);
  expect(stored).toContain('{"type":"highlight","attrs":{"color":"yellow"}}');
  expect(stored).toContain('{"type":"font","attrs":{"family":"georgia","size":16}}');
  expect(stored).toContain('{"type":"taskItem","attrs":{"checked":false}');
  expect(stored).toContain('"type":"tableHeader"');
  expect(stored).toContain('"src":"/api/files/0b5e1c52-8d3a-4f60-9a1e-3c2d5b6e7f80"');
});
