// Building the missing summaries behind search on a folder this device never indexed (a new
// computer joining a shared folder): in the order that serves the user, and a search asked
// meanwhile answers at once with what is indexed and how far that reaches.
import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { openSummaryStore } from './indexedSummaryStore';
import { indexOrder } from './indexOrder';
import { LocalBackend } from './LocalBackend';
import { READ_WHEN_ASKED } from './PageSummaries';
import { postPage } from './testing/backendHelpers';
import { paragraphPageFile } from './testing/pageFiles';
import { SharedFolder } from './testing/SharedFolder';
import type { PageRecord, SectionRecord } from './treeRecords';

const sectionRecord = (id: string, parentId: string | null = null) => ({ id, parentId }) as SectionRecord;
const pageRecord = (id: string, sectionId: string, contentUpdatedAt: string | null, extra: Partial<PageRecord> = {}) =>
  ({ id, sectionId, contentUpdatedAt, updatedAt: '2026-01-01T00:00:00.000Z', deletedAt: null, ...extra }) as PageRecord;

describe('indexOrder', () => {
  const sections = [sectionRecord('S1'), sectionRecord('alt', 's1'), sectionRecord('s2')];
  const pages = [
    pageRecord('eski', 's2', '2026-02-01T00:00:00.000Z'),
    pageRecord('acik-eski', 's1', '2026-01-05T00:00:00.000Z'),
    pageRecord('yeni', 's2', '2026-03-01T00:00:00.000Z'),
    pageRecord('cop', 's1', '2026-04-01T00:00:00.000Z', { deletedAt: '2026-04-02T00:00:00.000Z' }),
    pageRecord('alt-yeni', 'alt', '2026-02-15T00:00:00.000Z'),
    // Never edited: its update time counts.
    pageRecord('bos', 's2', null, { updatedAt: '2026-02-10T00:00:00.000Z' }),
  ];

  it.each([
    ['the open section and its sub-sections first (ids in any case), then newest first, the trash last', 's1', ['alt-yeni', 'acik-eski', 'yeni', 'bos', 'eski', 'cop']],
    ['newest first when no section is open', null, ['yeni', 'alt-yeni', 'bos', 'eski', 'acik-eski', 'cop']],
    ['another section first', 's2', ['yeni', 'bos', 'eski', 'alt-yeni', 'acik-eski', 'cop']],
  ])('orders %s', (_name, open, expected) => {
    expect(indexOrder({ sections, pages }, open)).toEqual(expected);
  });
});

/** Pages written by another device: more than a search reads itself. */
const PAGES = READ_WHEN_ASKED + 18;

let folder: SharedFolder;
let factory: IDBFactory;
let first: string;
let second: string;
/** Page ids by the word their text holds, `sayfa<i>`; page i was edited i minutes into the day. */
let ids: string[];
const running: LocalBackend[] = [];

beforeEach(async () => {
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  folder = new SharedFolder();
  factory = new IDBFactory();
  const other = new LocalBackend(folder.device('d2'), { pollMs: 0 });
  await other.ready;
  const sections = other.tree.tree().sections;
  first = sections.find((section) => section.name === 'Genel')!.id;
  second = sections.find((section) => section.name === 'Fikirler')!.id;
  ids = [];
  for (let i = 0; i < PAGES; i++) {
    // Every fifth page lies in the second section.
    const page = await postPage(other, { sectionId: i % 5 === 0 ? second : first, title: `Başlık ${i}` });
    ids.push(page.id);
    await other.tree.touchContent(page.id, 0, new Date(Date.UTC(2026, 0, 1, 0, i)).toISOString());
    await folder.files.write(`sayfalar/${page.id}/d2.yjs`, paragraphPageFile(`metin sayfa${i} ortak`));
  }
  other.stop();
});

afterEach(() => {
  for (const backend of running.splice(0)) backend.stop();
  vi.restoreAllMocks();
});

/** This device, new to the folder, with summaries kept in the test's database; its page reads pass `gate` first. */
function join(gate: (path: string) => Promise<void> = async () => undefined): { backend: LocalBackend; reads: string[] } {
  const storage = folder.device('d1');
  const reads: string[] = [];
  const read = storage.read;
  storage.read = async (path) => {
    if (path.startsWith('sayfalar/')) {
      reads.push(path.split('/')[1]);
      await gate(path);
    }
    return read(path);
  };
  const backend = new LocalBackend(storage, { pollMs: 0 }, undefined, (name) => openSummaryStore(factory, name));
  running.push(backend);
  return { backend, reads };
}

const found = async (backend: LocalBackend, query: string) => {
  const { results, indexed, total } = await backend.search(query);
  return { ids: results.map((result) => result.id).sort(), indexed, total };
};

describe('the summaries of a folder never indexed', () => {
  it('are built the open section first, then the most recently changed pages', async () => {
    const { backend, reads } = join();
    backend.indexFirst(second);
    await backend.ready;
    await backend.indexed;
    const inSecond = ids.filter((_, i) => i % 5 === 0).reverse();
    const others = ids.filter((_, i) => i % 5 !== 0).reverse();
    // The welcome page of the other device sits in the first section, edited after all of them.
    const welcome = reads.find((id) => !ids.includes(id));
    expect(reads).toEqual([...inSecond, welcome, ...others]);
  });

  it('answer a search asked meanwhile at once from what is indexed, and later searches find more', async () => {
    let open!: () => void;
    const held = new Promise<void>((resolve) => (open = resolve));
    const { backend } = join(() => held);
    await backend.ready;
    // No page read has come back: only titles can be searched, and the answer says so.
    expect(await found(backend, 'sayfa1')).toEqual({ ids: [], indexed: expect.any(Number), total: PAGES + 1 });
    const early = await found(backend, 'Başlık 1');
    expect(early.indexed).toBeLessThan(PAGES - READ_WHEN_ASKED);
    expect(early.ids).toEqual([1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19].map((i) => ids[i]).sort());

    open();
    await backend.indexed;
    const later = await found(backend, 'sayfa1');
    expect(later).toEqual({ ids: [1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19].map((i) => ids[i]).sort(), indexed: PAGES + 1, total: PAGES + 1 });
  });

  it('count pages whose files do not read as searched once a build read them, and read them again when asked', async () => {
    // More than a search reads itself: they must not be left to builds that never cache them.
    const damaged = ids.slice(10, 10 + READ_WHEN_ASKED + 2);
    for (const id of damaged) await folder.files.write(`sayfalar/${id}/d2.yjs`, new Uint8Array([1, 2, 3]));
    const { backend, reads } = join();
    await backend.ready;
    await backend.indexed;
    const before = reads.length;
    expect(await found(backend, 'sayfa3 ortak')).toEqual({ ids: [ids[3]], indexed: PAGES + 1, total: PAGES + 1 });
    expect(reads.slice(before).sort()).toEqual([...damaged].sort());
  });

  it('are not left waiting for a build when few are missing: the search reads them itself', async () => {
    const { backend } = join();
    await backend.ready;
    await backend.indexed;
    for (const i of [2, 3]) await folder.files.write(`sayfalar/${ids[i]}/d2.yjs`, paragraphPageFile(`yeni metin ${i}`));
    await backend.refresh();
    expect(await found(backend, 'yeni metin')).toEqual({ ids: [ids[2], ids[3]].sort(), indexed: PAGES + 1, total: PAGES + 1 });
  });
});
