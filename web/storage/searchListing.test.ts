import { afterEach, describe, expect, it, vi } from 'vitest';
import type { LocalBackend } from './LocalBackend';
import { postPage, startBackend, writeParagraph } from './testing/backendHelpers';
import { MemoryFolderStorage } from './testing/MemoryFolderStorage';
import { paragraphPageFile } from './testing/pageFiles';

let backend: LocalBackend | undefined;
afterEach(() => {
  backend?.stop();
  vi.useRealTimers();
});

const found = async (query: string) => (await backend!.search(query)).results.map((result) => result.id);

it("searches over the listing the last poll began, with the service's own writes in it; polls list the pages only shortly after start-up or a search", async () => {
  vi.useFakeTimers();
  const storage = new MemoryFolderStorage('d1');
  let pageListings = 0;
  const list = storage.list.bind(storage);
  storage.list = (dir, deep) => {
    if (dir === 'sayfalar' && deep) pageListings++;
    return list(dir, deep);
  };
  backend = await startBackend(storage, { pollMs: 5000 });
  const sectionId = backend.tree.tree().sections[0].id;
  const page = (await postPage(backend, { sectionId, title: 'Liste' })).id;
  await writeParagraph(backend, page, 'ilk hali');
  // Start-up's polls list the pages folder, later ones do not.
  await vi.advanceTimersByTimeAsync(20_000);
  let listings = pageListings;
  await vi.advanceTimersByTimeAsync(10_000);
  expect(pageListings).toBe(listings);

  // The first search after a poll lists the folder; the next ones take that listing.
  expect(await found('ilk hali')).toEqual([page]);
  await writeParagraph(backend, page, 'ikinci hali');
  expect(await found('ikinci hali')).toEqual([page]);
  expect(pageListings).toBe(listings + 1);

  // For a minute after a search each poll lists it, and a search after a poll takes that listing.
  await vi.advanceTimersByTimeAsync(5_000);
  expect(pageListings).toBe(listings + 2);
  storage.put(`sayfalar/${page}/d2.yjs`, paragraphPageFile('öteki cihaz'));
  await vi.advanceTimersByTimeAsync(5_000);
  expect(pageListings).toBe(listings + 3);
  expect(await found('öteki cihaz')).toEqual([page]);
  expect(pageListings).toBe(listings + 3);
  await vi.advanceTimersByTimeAsync(60_000);
  listings = pageListings;
  await vi.advanceTimersByTimeAsync(10_000);
  expect(pageListings).toBe(listings);
});

describe('the listing kept current between searches', () => {
  /** A started service on a folder watched for listings of the pages folder and reads of page files. */
  async function setUp() {
    const storage = new MemoryFolderStorage('d1');
    const counts = { pageListings: 0, pageReads: [] as string[] };
    const list = storage.list.bind(storage);
    storage.list = (dir, deep) => {
      if (dir === 'sayfalar' && deep) counts.pageListings++;
      return list(dir, deep);
    };
    const read = storage.read.bind(storage);
    storage.read = (path) => {
      if (path.startsWith('sayfalar/')) counts.pageReads.push(path);
      return read(path);
    };
    backend = await startBackend(storage, { pollMs: 5000 });
    const sectionId = backend.tree.tree().sections[0].id;
    const pages: string[] = [];
    for (const text of ['elma bahçesi', 'armut bahçesi', 'kiraz bahçesi']) {
      const id = (await postPage(backend, { sectionId, title: 'Sayfa' })).id;
      storage.put(`sayfalar/${id}/d2.yjs`, paragraphPageFile(text));
      pages.push(id);
    }
    await backend.refresh();
    expect(await found('bahçesi')).toHaveLength(3);
    counts.pageReads.length = 0;
    return { storage, counts, pages, sectionId };
  }

  it.each([
    { name: 'a page file changed', change: (s: MemoryFolderStorage, [a]: string[]) => void s.put(`sayfalar/${a}/d2.yjs`, paragraphPageFile('ayva bahçesi')), query: 'ayva', expected: [0] },
    { name: 'a page file added', change: (s: MemoryFolderStorage, [, b]: string[]) => void s.put(`sayfalar/${b}/d3.yjs`, paragraphPageFile('ayva dalı', 'd3')), query: 'ayva', expected: [1] },
    { name: 'a page folder removed', change: (s: MemoryFolderStorage, [, , c]: string[]) => s.remove(`sayfalar/${c}`), query: 'kiraz', expected: [] },
  ])("another device's change between polls shows from the next poll on, and only that page is read again: $name", async ({ change, query, expected }) => {
    const { storage, counts, pages } = await setUp();
    await change(storage, pages);
    await backend!.refresh();
    expect(await found(query)).toEqual(expected.map((i) => pages[i]));
    expect(await found('bahçesi')).toHaveLength(query === 'kiraz' ? 2 : 3);
    expect(new Set(counts.pageReads.map((path) => path.split('/')[1]))).toEqual(new Set(expected.map((i) => pages[i])));
  });

  it("shows a page folder another device added for a new page, read once", async () => {
    const { storage, counts, sectionId } = await setUp();
    const id = (await postPage(backend!, { sectionId, title: 'Yeni' })).id;
    storage.put(`sayfalar/${id}/d2.yjs`, paragraphPageFile('incir bahçesi'));
    await backend!.refresh();
    expect(await found('incir')).toEqual([id]);
    expect(await found('bahçesi')).toHaveLength(4);
    expect(counts.pageReads).toEqual([`sayfalar/${id}/d2.yjs`]);
  });

  it('reads a page with a file that did not read again at the next search, and keeps it once it reads', async () => {
    const { storage, counts, pages } = await setUp();
    const path = `sayfalar/${pages[1]}/d3.yjs`;
    storage.put(path, paragraphPageFile('ayva dalı', 'd3'));
    storage.readFailures.set(path, 'Dosya okunamadı: Permission denied (os error 13)');
    await backend!.refresh();
    expect(await found('armut')).toEqual([pages[1]]);
    expect(await found('ayva')).toEqual([]);
    // Its rights were put right: the file is the same, by size and time, and now reads.
    storage.readFailures.delete(path);
    expect(await found('ayva')).toEqual([pages[1]]);
    const reads = counts.pageReads.length;
    expect(await found('ayva')).toEqual([pages[1]]);
    expect(counts.pageReads).toHaveLength(reads);
  });

  it("answers this service's own write that came while the listing was under way, and lists once for searches in a row", async () => {
    const { storage, counts, pages } = await setUp();
    const list = storage.list.bind(storage);
    let answer = () => undefined as void;
    storage.list = async (dir, deep) => {
      const entries = await list(dir, deep);
      if (dir === 'sayfalar' && deep) await new Promise<void>((resolve) => (answer = resolve));
      return entries;
    };
    await backend!.refresh();
    const searching = found('bahçesi');
    await new Promise((resolve) => setTimeout(resolve, 10));
    // Written by this service, as a settle pass rewrites a file, while no page is open.
    await backend!.storage.write(`sayfalar/${pages[2]}/d2.yjs`, paragraphPageFile('vişne bahçesi'));
    answer();
    expect(await searching).toHaveLength(3);
    storage.list = list;
    const listings = counts.pageListings;
    expect(await found('vişne')).toEqual([pages[2]]);
    expect(await found('kiraz')).toEqual([]);
    expect(counts.pageListings).toBe(listings);
  });
});

it("answers from the kept listing while a timer poll's new one is under way, but waits for a listing begun after an asked refresh", async () => {
  vi.useFakeTimers();
  const storage = new MemoryFolderStorage('d1');
  backend = await startBackend(storage, { pollMs: 5000 });
  const sectionId = backend.tree.tree().sections[0].id;
  const page = (await postPage(backend, { sectionId, title: 'Liste' })).id;
  await writeParagraph(backend, page, 'ilk hali');
  expect(await found('ilk hali')).toEqual([page]);
  // From now on listings of the pages folder are answered only when let go.
  const held: (() => void)[] = [];
  const list = storage.list.bind(storage);
  storage.list = async (dir, deep) => {
    const entries = await list(dir, deep);
    if (dir === 'sayfalar' && deep) await new Promise<void>((resolve) => held.push(resolve));
    return entries;
  };
  await vi.advanceTimersByTimeAsync(5_000);
  expect(held).toHaveLength(1);
  expect(await found('ilk hali')).toEqual([page]);

  storage.put(`sayfalar/${page}/d2.yjs`, paragraphPageFile('öteki cihaz'));
  await backend.refresh();
  const searching = found('öteki cihaz');
  await vi.advanceTimersByTimeAsync(10);
  for (const release of held.splice(0)) release();
  expect(await searching).toEqual([page]);
});
