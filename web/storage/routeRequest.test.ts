import { beforeEach, describe, expect, it } from 'vitest';
import * as Y from 'yjs';
import type { LocalBackend } from './LocalBackend';
import { startBackend, writeParagraph } from './testing/backendHelpers';
import { MemoryFolderStorage } from './testing/MemoryFolderStorage';
import { rejection } from './testing/rejection';
import { UNKNOWN } from './testing/ids';

const PNG = Uint8Array.of(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 1, 2, 3);
let backend: LocalBackend;
let storage: MemoryFolderStorage;
let notebook: string;
let section: string;
let page: string;

beforeEach(async () => {
  storage = new MemoryFolderStorage('d1');
  backend = await startBackend(storage);
  const view = backend.tree.tree();
  notebook = view.notebooks[0].id;
  section = view.sections[0].id;
  page = view.pages[0].id;
});

const ask = (method: string, path: string, body?: unknown, form?: FormData) => backend.handle(method, path, body, form) as Promise<Record<string, unknown>>;

describe('every row of the table answers', () => {
  it('who is signed in, local facts and the tree', async () => {
    const me = { user: { id: 'yerel-d1', email: '', displayName: 'Bu cihaz' }, features: { signup: false, google: false, password: false, local: true, locks: true } };
    expect(await ask('GET', '/api/auth/me')).toEqual(me);
    // These rows look only at the parts they name.
    expect(await ask('GET', '/api/auth/me/ve/sonrasi?x=1')).toEqual(me);
    expect(await ask('POST', '/api/auth/logout')).toEqual({ ok: true });
    expect(await ask('GET', '/api/local')).toEqual({ folder: '/notlar', device: 'd1', isDefault: true, canChange: true, pages: 1, images: 0, imageBytes: 0 });
    expect(await ask('GET', '//api//tree/')).toEqual(backend.tree.tree());
  });

  it('notebooks and sections', async () => {
    const created = await ask('POST', '/api/notebooks', { name: 'İkinci' });
    expect(created).toMatchObject({ name: 'İkinci', position: 2 });
    expect(await ask('PATCH', `/api/notebooks/${created.id}`, { name: 'İki' })).toMatchObject({ name: 'İki' });
    const sub = await ask('POST', '/api/sections', { parentId: section, name: 'Konu' });
    expect(sub).toMatchObject({ parentId: section, notebookId: notebook });
    expect(await ask('PATCH', `/api/sections/${sub.id}`, { name: 'Konu 2' })).toMatchObject({ name: 'Konu 2' });
    expect(await ask('DELETE', `/api/sections/${sub.id}`)).toEqual({ ok: true });
    expect(await ask('DELETE', `/api/notebooks/${created.id}`)).toEqual({ ok: true });
    expect(backend.tree.tree().notebooks.map((one) => one.id)).toEqual([notebook]);
  });

  it('pages, their trash and their versions', async () => {
    const created = await ask('POST', '/api/pages', { sectionId: section, title: 'Yeni' });
    const child = await ask('POST', '/api/pages', { sectionId: section, parentId: created.id });
    expect(await ask('PATCH', `/api/pages/${created.id}`, { title: 'Adlı' })).toMatchObject({ title: 'Adlı' });
    expect(await ask('DELETE', `/api/pages/${created.id}`)).toEqual({ ok: true, deleted: [created.id, child.id] });
    expect(((await ask('GET', '/api/trash')).pages as { id: string }[]).map((row) => row.id)).toEqual([created.id, child.id]);
    expect(await ask('POST', `/api/pages/${created.id}/restore`)).toEqual({ ok: true });
    await ask('DELETE', `/api/pages/${child.id}`);
    await writeParagraph(backend, child.id as string, 'silinecek');
    expect(await ask('DELETE', `/api/pages/${child.id}?permanent=1`)).toEqual({ ok: true });
    expect(backend.tree.purgedIds()).toEqual([child.id]);
    expect(storage.paths(`sayfalar/${child.id}`)).toEqual([]);
    await ask('DELETE', `/api/pages/${created.id}`);
    expect(await ask('DELETE', '/api/trash')).toEqual({ ok: true, deleted: 1 });

    await writeParagraph(backend, page, 'ikinci hâl');
    await backend.snapshot(page, new Y.Doc(), 'Boş', true);
    const { versions } = (await ask('GET', `/api/pages/${page}/versions`)) as { versions: { id: string; title: string }[] };
    expect(versions.map((version) => version.title)).toEqual(['Boş', 'Hoş geldin']);
    expect(await ask('POST', `/api/pages/${page}/versions/${versions[0].id}/restore`)).toEqual({ ok: true });
  });

  it('search, board, export, import and files', async () => {
    expect(((await ask('GET', '/api/search?q=defterin')).results as { id: string }[]).map((hit) => hit.id)).toEqual([page]);
    expect(await ask('GET', '/api/search')).toEqual({ results: [], indexed: 1, total: 1 });
    expect(await ask('GET', '/api/board')).toEqual({ pages: [] });
    const exported = await ask('GET', '/api/export');
    expect(exported).toMatchObject({ format: 'kavrak-yedek', version: 1, app: 'Kavrak' });
    const id = '11111111-2222-4333-8444-555555555555';
    expect(await ask('POST', '/api/import', { notebooks: [{ id, name: 'Yedek' }] })).toEqual({ ok: true, notebooks: 1, sections: 0, pages: 0 });
    const form = new FormData();
    form.append('file', new Blob([PNG]), 'a.png');
    const uploaded = await ask('POST', `/api/files?pageId=${encodeURIComponent(page)}`, undefined, form);
    expect(uploaded).toEqual({ id: expect.any(String), url: `/api/files/${uploaded.id}` });
    expect(await backend.fileBytes(uploaded.id as string)).toEqual(PNG);
  });
});

describe('everything else is not found', () => {
  const notFound: [number, string, string] = [404, 'bulunamadi', 'Bulunamadı.'];
  it.each([
    ['GET', '/api/pages/not-a-uuid/versions'],
    ['POST', '/api/pages/not-a-uuid/versions/1718000000000-d1/restore'],
    ['GET', `/api/pages/${UNKNOWN}/versions/extra`],
    ['GET', '/api/auth/other'],
    ['GET', '/api/auth'],
    ['PATCH', `/api/notebooks/${UNKNOWN}/x`],
    ['POST', '/api/notebooks/x'],
    ['POST', '/api/files/x'],
    ['DELETE', `/api/pages/${UNKNOWN}/x?permanent=1`],
    ['GET', '/api/notebooks'],
    ['PUT', `/api/notebooks/${UNKNOWN}`],
    ['get', '/api/tree'],
    ['POST', '/api/tree'],
    ['GET', '/notebooks'],
    ['GET', '/apis/tree'],
    ['GET', ''],
    ['GET', '/api'],
    ['GET', '/api/unknown'],
    ['POST', `/api/sections/${UNKNOWN}/lock/x`],
    ['GET', '/api/locks/close'],
    ['POST', '/api/locks/close/x'],
  ])('%s %s', async (method, path) => {
    expect(await rejection(backend.handle(method, path, {}))).toEqual(notFound);
  });

  it('treats a body that is not an object as an empty one', async () => {
    expect(await rejection(backend.handle('POST', '/api/notebooks', 'Defter'))).toEqual([400, 'gecersiz_istek', 'Gönderilen bilgi eksik ya da hatalı.']);
    expect(await rejection(backend.handle('POST', '/api/notebooks', [{ name: 'Defter' }]))).toEqual([400, 'gecersiz_istek', 'Gönderilen bilgi eksik ya da hatalı.']);
  });
});
