import { beforeEach, describe, expect, it } from 'vitest';
import * as Y from 'yjs';
import { base64ToBytes, bytesToBase64 } from './base64';
import type { BackupDocument } from './backupExport';
import type { LocalBackend } from './LocalBackend';
import { summarizePage } from './PageSummary';
import { addSticky, startBackend, textOf, writeParagraph } from './testing/backendHelpers';
import { MemoryFolderStorage } from './testing/MemoryFolderStorage';
import { rejection } from './testing/rejection';
import { LOCK } from './testing/ids';

const PNG = Uint8Array.of(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 7, 7);
const ids = Array.from({ length: 20 }, (_, i) => `aaaaaaaa-0000-4000-8000-${i.toString().padStart(12, '0')}`);
let storage: MemoryFolderStorage;
let backend: LocalBackend;

beforeEach(async () => {
  storage = new MemoryFolderStorage('d1');
  backend = await startBackend(storage, { appName: 'Velinto' });
});

function contentOf(text: string, stickies = 0): string {
  const doc = new Y.Doc();
  const paragraph = new Y.XmlElement('paragraph');
  doc.getXmlFragment('default').push([paragraph]);
  paragraph.insert(0, [new Y.XmlText(text)]);
  for (let i = 0; i < stickies; i++) doc.getMap('stickies').set(`s${i}`, { text: `not ${i}` });
  return bytesToBase64(Y.encodeStateAsUpdate(doc));
}

describe('exportAll', () => {
  it('holds the tree view, each page’s whole content, the images and the number of closed sections', async () => {
    const view = backend.tree.tree();
    const [welcome] = view.pages;
    await addSticky(backend, welcome.id, 'n1', 'post-it');
    const empty = (await backend.tree.createPage({ sectionId: view.sections[1].id, title: 'Boş' })).id;
    const hidden = (await backend.tree.createPage({ sectionId: view.sections[2].id, title: 'Gizli' })).id;
    await writeParagraph(backend, hidden, 'kilitli içerik');
    backend.tree.doc.transact(() => (backend.tree.maps.sections.get(view.sections[2].id) as Y.Map<unknown>).set('lockId', LOCK));
    const form = new FormData();
    form.append('file', new Blob([PNG]));
    const image = await backend.upload(form, welcome.id);

    const backup = (await backend.handle('GET', '/api/export')) as BackupDocument;
    expect(backup).toMatchObject({ format: 'kavrak-yedek', version: 1, app: 'Velinto', user: { email: '' }, lockedSections: 1 });
    expect(Date.parse(backup.exportedAt)).not.toBeNaN();
    expect(backup.notebooks).toEqual(view.notebooks);
    expect(backup.sections).toEqual(backend.tree.tree().sections.map(({ lock: _lock, ...section }) => section));
    expect(backup.sections.some((section) => 'lock' in section)).toBe(false);
    expect(backup.pages.map((page) => page.id)).toEqual([welcome.id, empty]);
    const [first, second] = backup.pages;
    expect(first).toMatchObject({ title: 'Hoş geldin', createdAt: backend.tree.records().page(welcome.id)?.createdAt, contentUpdatedAt: expect.any(String) });
    const doc = new Y.Doc();
    Y.applyUpdate(doc, base64ToBytes(first.ydoc!));
    expect(summarizePage(doc).text).toBe(await textOf(backend, welcome.id));
    expect(summarizePage(doc).stickies.map((sticky) => sticky.text)).toEqual(['post-it']);
    expect(second.ydoc).toBeNull();
    expect(backup.files).toEqual([{ id: image.id, name: '', mime: 'image/png', size: PNG.length }]);
  });
});

describe('importBatch', () => {
  const batch = () => ({
    notebooks: [{ id: ids[0], name: 'Defter (yedek 1 Oca)' }],
    sections: [
      { id: ids[2], notebookId: ids[0], parentId: ids[1], name: 'Konu', color: 'red', position: 1 },
      { id: ids[1], notebookId: ids[0], parentId: null, name: 'Bölüm', color: 'mor', position: 1 },
    ],
    pages: [
      { id: ids[3], sectionId: ids[2], parentId: null, title: 'Üst', position: 1, contentUpdatedAt: '2023-05-05T10:00:00.000Z', ydoc: contentOf('merhaba', 2) },
      { id: ids[4], sectionId: ids[2], parentId: ids[3], title: 'Alt', position: 2, contentUpdatedAt: 'dün', ydoc: contentOf('alt') },
      { id: ids[5], sectionId: ids[1], parentId: null, title: 'Boş', position: 1, contentUpdatedAt: '2023-05-05T10:00:00.000Z', ydoc: null },
    ],
  });

  it('adds the records after the existing notebooks and writes each page’s content as this device’s file', async () => {
    expect(await backend.importBatch(batch())).toEqual({ ok: true, notebooks: 1, sections: 2, pages: 3 });
    const view = backend.tree.tree();
    expect(view.notebooks.map((notebook) => [notebook.name, notebook.position])).toEqual([
      ['Defterim', 1],
      ['Defter (yedek 1 Oca)', 2],
    ]);
    expect(view.sections.filter((section) => section.notebookId === ids[0]).map((section) => [section.name, section.parentId, section.color])).toEqual([
      ['Bölüm', null, 'blue'],
      ['Konu', ids[1], 'red'],
    ]);
    const rows = new Map(view.pages.map((page) => [page.id, page]));
    expect(rows.get(ids[3])).toMatchObject({ parentId: null, stickyCount: 2, contentUpdatedAt: '2023-05-05T10:00:00.000Z' });
    expect(rows.get(ids[4])).toMatchObject({ parentId: ids[3], stickyCount: 0, contentUpdatedAt: expect.not.stringMatching('dün') });
    expect(rows.get(ids[5])?.contentUpdatedAt).toBeNull();
    expect(storage.paths(`sayfalar/${ids[3]}`)).toEqual([`sayfalar/${ids[3]}/d1.yjs`]);
    expect(storage.paths(`sayfalar/${ids[5]}`)).toEqual([]);
    expect(await textOf(backend, ids[4])).toBe('alt');
  });

  it('fails before writing anything, with the message of the first fault', async () => {
    const cases: [string, (b: ReturnType<typeof batch>) => unknown, [number, string, string]][] = [
      ['a repeated batch', () => null, [409, 'cakisma', 'Bu yedek parçası daha önce yüklenmiş.']],
      ['an id that is no UUID', (b) => (b.notebooks[0].id = 'x'), [409, 'cakisma', 'Bu yedek parçası daha önce yüklenmiş.']],
      ['content that is not text', (b) => (b.pages[0].ydoc = 5 as never), [400, 'gecersiz_istek', 'Gönderilen bilgi eksik ya da hatalı.']],
      ['content over 8 MiB of text', (b) => (b.pages[0].ydoc = 'A'.repeat(8_388_609)), [400, 'gecersiz_istek', 'Gönderilen bilgi eksik ya da hatalı.']],
      ['content that does not decode', (b) => (b.pages[0].ydoc = 'bm90IGEgZG9j'), [400, 'gecersiz_yedek', 'Yedekteki bir sayfanın içeriği okunamadı.']],
      ['content that is not base64', (b) => (b.pages[0].ydoc = '%%%'), [400, 'gecersiz_yedek', 'Yedekteki bir sayfanın içeriği okunamadı.']],
      ['501 pages', (b) => (b.pages = Array.from({ length: 501 }, () => b.pages[2])), [400, 'gecersiz_istek', 'Gönderilen bilgi eksik ya da hatalı.']],
      ['a section without its notebook', (b) => (b.sections[1].notebookId = ids[9]), [404, 'bulunamadi', 'Yedekteki bir bölümün defteri bulunamadı.']],
      ['a sub-section without its section', (b) => (b.sections[0].parentId = ids[9]), [404, 'bulunamadi', 'Yedekteki bir konunun bölümü bulunamadı.']],
      ['a sub-section under a sub-section', (b) => b.sections.push({ ...b.sections[0], id: ids[8], parentId: ids[2] }), [400, 'gecersiz_yedek', 'Konunun altına konu eklenemez.']],
      ['a page without its section', (b) => (b.pages[2].sectionId = ids[9]), [404, 'bulunamadi', 'Yedekteki bir sayfanın bölümü bulunamadı.']],
      ['a page under a page of another section', (b) => (b.pages[2].parentId = ids[3]), [400, 'gecersiz_yedek', 'Alt sayfa, üst sayfasıyla aynı yerde olmalı.']],
      ['a page before its parent', (b) => b.pages.reverse(), [400, 'gecersiz_yedek', 'Alt sayfa, üst sayfasıyla aynı yerde olmalı.']],
      ['a title of 301 characters', (b) => (b.pages[1].title = 'x'.repeat(301)), [400, 'gecersiz_istek', 'Gönderilen bilgi eksik ya da hatalı.']],
      ['a section without a position', (b) => delete (b.sections[0] as { position?: number }).position, [400, 'gecersiz_istek', 'Gönderilen bilgi eksik ya da hatalı.']],
    ];
    await backend.importBatch({ notebooks: [{ id: ids[0], name: 'Önceki' }] });
    const tree = Y.encodeStateVector(backend.tree.doc);
    const files = storage.paths();
    for (const [name, change, expected] of cases) {
      const b = batch();
      if (name !== 'a repeated batch') b.notebooks[0].id = ids[10];
      change(b);
      expect([name, await rejection(backend.importBatch(b))]).toEqual([name, expected]);
    }
    expect(Y.encodeStateVector(backend.tree.doc)).toEqual(tree);
    expect(storage.paths()).toEqual(files);
  });
});
