import { afterEach, describe, expect, it, vi } from 'vitest';
import type { LocalBackend } from './LocalBackend';
import { FOLDER_LISTINGS_AT_MOST, PURGED_RECHECKS_PER_POLL } from './PagePoll';
import { startBackend, writeParagraph } from './testing/backendHelpers';
import { SharedFolder } from './testing/SharedFolder';

/** Two devices on one folder; the first has made `pages` pages the second knows of. */
async function twoDevices(pages: number) {
  const folder = new SharedFolder();
  const one = await startBackend(folder.device('d1'));
  const two = await startBackend(folder.device('d2'));
  const sectionId = one.tree.tree().sections[0].id;
  const ids: string[] = [];
  for (let i = 0; i < pages; i++) ids.push((await one.tree.createPage({ sectionId, title: `Sayfa ${i}` })).id);
  for (const id of ids) await writeParagraph(one, id, `metin ${id}`);
  await two.refresh();
  return { folder, one, two, ids };
}

/** What one poll of `backend` listed and read. */
async function watchPoll(folder: SharedFolder, backend: LocalBackend): Promise<{ listed: string[]; read: string[] }> {
  const list = vi.spyOn(folder.files, 'list');
  const read = vi.spyOn(folder.files, 'read');
  try {
    await backend.refresh();
    return { listed: list.mock.calls.map(([dir]) => dir), read: read.mock.calls.map(([path]) => path) };
  } finally {
    list.mockRestore();
    read.mockRestore();
  }
}

/** Moves the clock past start-up, when polls still list the pages folder for a search to come. */
function pastStartup(): void {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(Date.now() + 20_000);
}

const paragraphsOf = (page: { doc: { getXmlFragment(name: string): { toString(): string } } }) => page.doc.getXmlFragment('default').toString();

describe('polling the pages', () => {
  afterEach(() => void vi.useRealTimers());

  it('with nothing changed reads no file and lists only the tree and the open page, however many pages there are', async () => {
    const { folder, two, ids } = await twoDevices(30);
    pastStartup();
    const open = two.open(ids[7]);
    await open.loaded;
    await two.refresh();
    const quiet = await watchPoll(folder, two);
    expect(quiet.read).toEqual([]);
    expect(quiet.listed.sort()).toEqual(['agac', `sayfalar/${ids[7]}`]);
    await open.release();
  });

  it('still merges what another device wrote to the open page, reading only that file', async () => {
    const { folder, one, two, ids } = await twoDevices(3);
    const open = two.open(ids[1]);
    await open.loaded;
    await two.refresh();
    await writeParagraph(one, ids[1], 'öteki cihazdan');
    await writeParagraph(one, ids[2], 'kapalı sayfaya');
    const poll = await watchPoll(folder, two);
    // The other device's tree file changed too (the page's edit time); the closed page is not read.
    expect(poll.read.sort()).toEqual(['agac/d1.yjs', `sayfalar/${ids[1]}/d1.yjs`]);
    expect(paragraphsOf(open)).toContain('öteki cihazdan');
    await open.release();
  });

  it('removes files written late for a purged page within a round of the purged pages', async () => {
    const purgedCount = PURGED_RECHECKS_PER_POLL * 2 + 1;
    const { folder, one, two, ids } = await twoDevices(purgedCount);
    for (const id of ids) {
      await one.tree.deletePage(id);
      await one.tree.purgePage(id);
    }
    // The next poll looks at every newly purged page once.
    const first = await watchPoll(folder, two);
    expect(ids.every((id) => first.listed.includes(`sayfalar/${id}`))).toBe(true);
    expect(folder.files.paths('sayfalar').filter((path) => ids.some((id) => path.includes(id)))).toEqual([]);

    // A device that had not heard of the purge writes one of them again.
    const late = ids[purgedCount - 1];
    await folder.files.write(`sayfalar/${late}/d3.yjs`, new Uint8Array([1, 2, 3]));
    const polls = Math.ceil(purgedCount / PURGED_RECHECKS_PER_POLL);
    for (let poll = 0; poll < polls; poll++) {
      const seen = await watchPoll(folder, two);
      expect(seen.listed.filter((dir) => dir.startsWith('sayfalar/')).length).toBeLessThanOrEqual(PURGED_RECHECKS_PER_POLL);
    }
    expect(folder.files.paths(`sayfalar/${late}`)).toEqual([]);
  });

  it('looks at many newly purged pages through one listing of the pages folder', async () => {
    const { folder, one, two, ids } = await twoDevices(FOLDER_LISTINGS_AT_MOST + 1);
    pastStartup();
    for (const id of ids) {
      await one.tree.deletePage(id);
      await one.tree.purgePage(id);
    }
    const pageFiles = () => folder.files.paths('sayfalar').filter((path) => ids.some((id) => path.includes(id)));
    expect(pageFiles().length).toBe(ids.length);
    const poll = await watchPoll(folder, two);
    expect(poll.listed.filter((dir) => dir.startsWith('sayfalar')).sort()).toEqual(['sayfalar']);
    expect(pageFiles()).toEqual([]);
  });

  it('removes a purged page’s folder spelt as the tree spells its id and in lower case', async () => {
    const { folder, two } = await twoDevices(0);
    const id = 'ABCDEF01-2345-4678-89AB-CDEF01234567';
    for (const name of [id, id.toLowerCase()]) await folder.files.write(`sayfalar/${name}/d3.yjs`, new Uint8Array([1]));
    await folder.files.write(`gecmis/${id}/1.yjs`, new Uint8Array([1]));
    two.tree.maps.purged.set(id, Date.now());
    await two.refresh();
    expect([folder.files.paths('sayfalar').filter((path) => path.includes(id.slice(0, 8)) || path.includes(id.slice(0, 8).toLowerCase())), folder.files.paths(`gecmis/${id}`)]).toEqual([[], []]);
  });
});
