import { afterEach, expect, it } from 'vitest';
import type { LocalBackend } from './LocalBackend';
import { postPage, startBackend, writeParagraph } from './testing/backendHelpers';
import { MemoryFolderStorage } from './testing/MemoryFolderStorage';
import { paragraphPageFile } from './testing/pageFiles';

let backend: LocalBackend | undefined;
afterEach(() => backend?.stop());

const found = async (query: string) => (await backend!.search(query)).results.map((result) => result.id);

it("searches over the last listing of the pages folder, with the service's own writes in it, and lists again after the next poll", async () => {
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
  await backend.refresh();
  const listings = pageListings;

  // The first search after a poll lists the folder; the next ones take that listing.
  expect(await found('ilk hali')).toEqual([page]);
  await writeParagraph(backend, page, 'ikinci hali');
  expect(await found('ikinci hali')).toEqual([page]);
  expect(pageListings).toBe(listings + 1);

  // Another device's file shows from the next poll on.
  storage.put(`sayfalar/${page}/d2.yjs`, paragraphPageFile('öteki cihaz'));
  await backend.refresh();
  expect(await found('öteki cihaz')).toEqual([page]);
});
