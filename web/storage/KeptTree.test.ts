import { IDBFactory } from 'fake-indexeddb';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { TREE_DIR } from './folderLayout';
import { requestDone } from './indexedDatabase';
import { openKeptTreeStore, TREE_DATABASE, TREE_SCHEMA } from './indexedTreeStore';
import { Keyring } from './Keyring';
import { LocalBackend } from './LocalBackend';
import { TEST_LOCK_ITERATIONS } from './testing/backendHelpers';
import { MemoryFolderStorage } from './testing/MemoryFolderStorage';
import type { TreeView } from './treeView';

const FOLDER = '/notlar';

let factory: IDBFactory;

beforeEach(() => {
  factory = new IDBFactory();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

/**
 * Notes storage whose tree files take a while to read, as a large tree's do through the shell:
 * long enough for the kept listing to come first.
 */
class SlowTreeStorage extends MemoryFolderStorage {
  override async read(path: string): Promise<Uint8Array | null> {
    if (path.startsWith(`${TREE_DIR}/`)) await new Promise((resolve) => setTimeout(resolve, 50));
    return super.read(path);
  }
}

/** A service over `storage` that keeps its tree's listing in this test's database. */
function service(storage: MemoryFolderStorage): LocalBackend {
  return new LocalBackend(
    storage,
    { pollMs: 0, lockIterations: TEST_LOCK_ITERATIONS },
    (records) => new Keyring(records),
    null,
    { open: () => openKeptTreeStore(factory), early: null },
  );
}

type Answer = Record<string, unknown> & { id: string };
const ask = (backend: LocalBackend, method: string, path: string, body?: unknown) => backend.handle(method, path, body) as Promise<Answer>;

/** A folder with a notebook of one section and two pages, its listing kept; answers the folder and the tree shown. */
async function keptFolder(): Promise<{ storage: MemoryFolderStorage; tree: TreeView; pageId: string }> {
  const storage = new SlowTreeStorage('cihaz1', FOLDER);
  const backend = service(storage);
  await backend.ready;
  const notebook = await ask(backend, 'POST', '/api/notebooks', { name: 'Defter' });
  const section = await ask(backend, 'POST', '/api/sections', { notebookId: notebook.id, name: 'Bölüm', color: 'green' });
  const page = await ask(backend, 'POST', '/api/pages', { sectionId: section.id, title: 'Birinci' });
  await ask(backend, 'POST', '/api/pages', { sectionId: section.id, parentId: page.id, title: 'İkinci' });
  expect(await backend.keepTreeListing()).toBe('kept');
  const tree = backend.tree.tree();
  backend.stop();
  return { storage, tree, pageId: page.id };
}

/** What the next start of a service on `storage` shows before its tree document is applied. */
async function keptAtStart(storage: MemoryFolderStorage): Promise<TreeView | null> {
  const backend = service(storage);
  const kept = await backend.keptStart;
  await backend.ready;
  backend.stop();
  return kept?.tree ?? null;
}

/** The text the database holds for the folder, as stored. */
async function storedText(): Promise<string> {
  const store = await openKeptTreeStore(factory);
  return (await store!.get(FOLDER))!.tree;
}

describe('the tree listing kept across restarts', () => {
  it('is shown at the next start, with who uses it, while the tree files are those it was built from', async () => {
    const { storage, tree } = await keptFolder();
    const backend = service(storage);
    const kept = await backend.keptStart;
    expect(kept).toEqual({ me: expect.objectContaining({ user: expect.objectContaining({ id: 'yerel-cihaz1' }) }), tree });
    await backend.ready;
    expect(backend.tree.tree()).toEqual(kept!.tree);
    // Nothing changed since: the listing is not written again.
    expect(await backend.keepTreeListing()).toBe('current');
  });

  it.each([
    ['a tree file changed', 1, (storage: MemoryFolderStorage) => touch(storage, 'agac/cihaz1.yjs')],
    ['a tree file added', 1, (storage: MemoryFolderStorage) => copy(storage, 'agac/cihaz1.yjs', 'agac/cihaz2.yjs')],
    ['a tree file removed', 2, (storage: MemoryFolderStorage) => storage.files.delete('agac/cihaz2.yjs')],
    ['another device reading it', 1, (storage: MemoryFolderStorage) => ((storage as { device: string }).device = 'cihaz3')],
  ])('is not used with %s, and is kept anew once the tree is applied', async (_case, files, change) => {
    const { storage } = await keptFolder();
    if (files === 2) {
      copy(storage, 'agac/cihaz1.yjs', 'agac/cihaz2.yjs');
      const both = service(storage);
      await both.ready;
      expect(await both.keepTreeListing()).toBe('kept');
      both.stop();
    }
    change(storage);
    const backend = service(storage);
    expect(await backend.keptStart).toBeNull();
    await backend.ready;
    expect(await backend.keepTreeListing()).toBe('kept');
    expect(await keptAtStart(storage)).toEqual(backend.tree.tree());
  });

  it('is not kept while a change is unsaved, and is once it is saved', async () => {
    const { storage, pageId } = await keptFolder();
    const backend = service(storage);
    await backend.ready;
    storage.failures.write = 'disk dolu';
    await expect(ask(backend, 'PATCH', `/api/pages/${pageId}`, { title: 'Kaydedilmedi' })).rejects.toThrow();
    expect(await backend.keepTreeListing()).toBe('unsaved');
    delete storage.failures.write;
    await backend.tree.save();
    expect(await backend.keepTreeListing()).toBe('kept');
    backend.stop();
    expect((await keptAtStart(storage))!.pages.map((page) => page.title)).toContain('Kaydedilmedi');
  });

  it.each([
    ['a record that is not JSON', { signature: 'x', tree: '{' }],
    ['a record of another shape', { imza: 1 }],
    ['rows of the wrong kinds', null],
  ])('reads %s as none and writes it again', async (_case, value) => {
    const { storage } = await keptFolder();
    const store = await openKeptTreeStore(factory);
    const record = await store!.get(FOLDER);
    const db = await rawOpen(TREE_SCHEMA);
    const damaged = value ?? { signature: record!.signature, tree: JSON.stringify([[['id', 'ad', 'bir']], [], []]) };
    await requestDone(db.transaction('listeler', 'readwrite').objectStore('listeler').put(damaged, FOLDER));
    db.close();
    const backend = service(storage);
    expect(await backend.keptStart).toBeNull();
    await backend.ready;
    expect(await backend.keepTreeListing()).toBe('kept');
    backend.stop();
    expect(await keptAtStart(storage)).not.toBeNull();
  });

  it('makes a database of another version anew, and starts without one that cannot be opened', async () => {
    const db = await rawOpen(TREE_SCHEMA + 4, (upgraded) => upgraded.createObjectStore('eski'));
    db.close();
    const { storage, tree } = await keptFolder();
    expect(await keptAtStart(storage)).toEqual(tree);

    const broken = { open: vi.fn(async () => null), early: null };
    const backend = new LocalBackend(storage, { pollMs: 0 }, undefined, null, broken);
    expect(await backend.keptStart).toBeNull();
    await backend.ready;
    expect(await backend.keepTreeListing()).toBe('unsure');
    expect(backend.tree.tree()).toEqual(tree);
  });

  it('keeps of a locked section only what shows while it is closed, though its lock is open here', async () => {
    const storage = new SlowTreeStorage('cihaz1', FOLDER);
    const backend = service(storage);
    await backend.ready;
    const notebook = await ask(backend, 'POST', '/api/notebooks', { name: 'Defter' });
    const safe = await ask(backend, 'POST', '/api/sections', { notebookId: notebook.id, name: 'Kasa Bölümü' });
    const inner = await ask(backend, 'POST', '/api/sections', { notebookId: notebook.id, parentId: safe.id, name: 'Gizli Alt Bölüm' });
    await ask(backend, 'POST', '/api/pages', { sectionId: inner.id, title: 'Sır Başlığı' });
    await ask(backend, 'POST', '/api/pages', { sectionId: safe.id, title: 'Kasadaki Sayfa' });
    await ask(backend, 'POST', `/api/sections/${safe.id}/lock`, { password: 'gizli şifre' });
    await ask(backend, 'POST', `/api/sections/${safe.id}/lock`, { confirm: true });
    await backend.settler.run(true);
    const open = backend.tree.tree();
    expect(open.sections.find((section) => section.id === safe.id)?.lock).toBe('open');
    expect(open.pages.map((page) => page.title)).toContain('Sır Başlığı');

    expect(await backend.keepTreeListing()).toBe('kept');
    const text = await storedText();
    for (const secret of ['Sır Başlığı', 'Kasadaki Sayfa', 'Gizli Alt Bölüm', inner.id]) expect(text).not.toContain(secret);
    expect(text).toContain('Kasa Bölümü');
    backend.stop();

    const kept = await keptAtStart(storage);
    expect(kept!.sections.find((section) => section.id === safe.id)).toMatchObject({ name: 'Kasa Bölümü', lock: 'closed' });
    expect(kept!.sections.map((section) => section.id)).not.toContain(inner.id);
    expect(kept!.pages.filter((page) => page.sectionId === safe.id || page.sectionId === inner.id)).toEqual([]);
    expect(kept!.pages.length).toBeGreaterThan(0);
  });
});

describe('a start that shows the kept listing', () => {
  it('shows it before the tree files are read, and applies a change asked meanwhile after them, once', async () => {
    const { storage, tree, pageId } = await keptFolder();
    let release = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    const read = storage.read.bind(storage);
    storage.read = async (path) => {
      if (path.startsWith(`${TREE_DIR}/`)) await held;
      return read(path);
    };
    const backend = service(storage);
    expect((await backend.keptStart)?.tree).toEqual(tree);

    const writes = storage.calls.write;
    const renamed = ask(backend, 'PATCH', `/api/pages/${pageId}`, { title: 'Yeni ad' });
    let answered = false;
    void renamed.then(() => (answered = true));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(answered).toBe(false);

    release();
    expect(await renamed).toMatchObject({ id: pageId, title: 'Yeni ad' });
    expect(storage.calls.write - writes).toBe(1);
    expect(backend.tree.tree().pages.find((page) => page.id === pageId)?.title).toBe('Yeni ad');
    expect(backend.tree.pageRows().filter((page) => page.title === 'Yeni ad')).toHaveLength(1);
    backend.stop();
  });

  it('goes on without it when the tree files are read before it comes', async () => {
    const { storage } = await keptFolder();
    const slow = { open: () => new Promise<null>(() => undefined), early: null };
    const backend = new LocalBackend(storage, { pollMs: 0 }, undefined, null, slow);
    await backend.ready;
    expect(await backend.keptStart).toBeNull();
    backend.stop();
  });
});

/** Opens the database as some other program (or an older or newer one) would, running `change` in its upgrade. */
function rawOpen(version: number, change: (db: IDBDatabase) => void = () => undefined): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = factory.open(TREE_DATABASE, version);
    request.onupgradeneeded = () => change(request.result);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

/** Gives the file a new modification time, as a rewrite with the same size would. */
function touch(storage: MemoryFolderStorage, path: string): void {
  const file = storage.files.get(path)!;
  storage.files.set(path, { ...file, mtime: file.mtime + 1 });
}

function copy(storage: MemoryFolderStorage, from: string, to: string): void {
  const file = storage.files.get(from)!;
  storage.files.set(to, { bytes: file.bytes.slice(), mtime: file.mtime + 7 });
}
