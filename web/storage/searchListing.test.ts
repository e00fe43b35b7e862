import { afterEach, expect, it, vi } from 'vitest';
import type { LocalBackend } from './LocalBackend';
import { postPage, startBackend, writeParagraph } from './testing/backendHelpers';
import { MemoryFolderStorage } from './testing/MemoryFolderStorage';
import { paragraphPageFile } from './testing/pageFiles';

let backend: LocalBackend | undefined;
afterEach(() => {
  backend?.stop();
  vi.restoreAllMocks();
});

const found = async (query: string) => (await backend!.search(query)).results.map((result) => result.id);

it("searches over the last listing of the pages folder, with the service's own writes in it; a poll lists again only while searches are recent", async () => {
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
  expect(await found('ilk hali')).toEqual([page]);
  const listings = pageListings;

  // A search was just made: the poll lists the folder anew, and the searches after it take that listing.
  await backend.refresh();
  expect(await found('ilk hali')).toEqual([page]);
  await writeParagraph(backend, page, 'ikinci hali');
  expect(await found('ikinci hali')).toEqual([page]);
  expect(pageListings).toBe(listings + 1);

  // Another device's file shows from the next poll on.
  storage.put(`sayfalar/${page}/d2.yjs`, paragraphPageFile('öteki cihaz'));
  await backend.refresh();
  expect(await found('öteki cihaz')).toEqual([page]);
  expect(pageListings).toBe(listings + 2);

  // A minute without searching: a poll lists nothing, and the next search lists for itself.
  const now = Date.now();
  vi.spyOn(Date, 'now').mockReturnValue(now + 61_000);
  await backend.refresh();
  await new Promise((resolve) => setTimeout(resolve, 10));
  expect(pageListings).toBe(listings + 2);
  storage.put(`sayfalar/${page}/d3.yjs`, paragraphPageFile('üçüncü cihaz'));
  expect(await found('üçüncü cihaz')).toEqual([page]);
  expect(pageListings).toBe(listings + 3);
});
