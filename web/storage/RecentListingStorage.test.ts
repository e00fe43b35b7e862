import { describe, expect, it } from 'vitest';
import { RecentListingStorage } from './RecentListingStorage';
import { MemoryFolderStorage } from './testing/MemoryFolderStorage';

const A = 'sayfalar/aaaaaaaa-2222-4333-8444-555555555555';
const B = 'sayfalar/bbbbbbbb-2222-4333-8444-555555555555';
const bytes = (n: number) => new Uint8Array(n);

function setUp() {
  const inner = new MemoryFolderStorage('d1');
  let now = 1000;
  const storage = new RecentListingStorage(inner, () => now);
  return { inner, storage, advance: (ms: number) => (now += ms) };
}

const paths = (entries: { path: string }[] | null) => entries?.map((entry) => entry.path).sort() ?? null;

describe('the recent listing of the pages folder', () => {
  it.each([
    { name: 'a rewritten file', change: (s: RecentListingStorage) => s.write(`${A}/d1.yjs`, bytes(9)), expected: [`${A}/d1.yjs`, `${A}/d2.yjs`, `${B}/d1.yjs`] },
    { name: 'a new file', change: (s: RecentListingStorage) => s.write(`${B}/d2.yjs`, bytes(3)), expected: [`${A}/d1.yjs`, `${A}/d2.yjs`, `${B}/d1.yjs`, `${B}/d2.yjs`] },
    { name: 'a removed file', change: (s: RecentListingStorage) => s.remove(`${A}/d2.yjs`), expected: [`${A}/d1.yjs`, `${B}/d1.yjs`] },
    { name: 'a removed page folder', change: (s: RecentListingStorage) => s.remove(A), expected: [`${B}/d1.yjs`] },
    {
      name: 'a page folder removed and written again',
      change: async (s: RecentListingStorage) => {
        await s.write(`${A}/d3.yjs`, bytes(1));
        await s.remove(A);
        await s.write(`${A}/d1.yjs`, bytes(4));
      },
      expected: [`${A}/d1.yjs`, `${B}/d1.yjs`],
    },
  ])('follows own changes: $name, exactly as a new listing would show them', async ({ change, expected }) => {
    const { inner, storage } = setUp();
    for (const path of [`${A}/d1.yjs`, `${A}/d2.yjs`, `${B}/d1.yjs`]) await inner.write(path, bytes(2));
    await storage.list('sayfalar', true);
    await change(storage);
    const recent = storage.recentPages(5000);
    expect(paths(recent)).toEqual(expected);
    // Sizes and times too: a summary is only as good as the signature it is checked against.
    expect(new Set(recent)).toEqual(new Set(await inner.list('sayfalar', true)));
  });

  it('answers nothing before the first deep listing, after the age limit, or after the whole folder went', async () => {
    const { inner, storage, advance } = setUp();
    await inner.write(`${A}/d1.yjs`, bytes(2));
    expect(storage.recentPages(5000)).toBeNull();
    await storage.list('sayfalar');
    expect(storage.recentPages(5000)).toBeNull();
    await storage.list('sayfalar', true);
    advance(5000);
    expect(paths(storage.recentPages(5000))).toEqual([`${A}/d1.yjs`]);
    advance(1);
    expect(storage.recentPages(5000)).toBeNull();
    await storage.list('sayfalar', true);
    await storage.remove('sayfalar');
    expect(storage.recentPages(5000)).toBeNull();
  });

  it('keeps no listing that an own change raced with', async () => {
    const { inner, storage } = setUp();
    await inner.write(`${A}/d1.yjs`, bytes(2));
    // The listing is taken now but answered only after the write went through.
    let answer = () => undefined as void;
    const list = inner.list.bind(inner);
    inner.list = async (dir, deep) => {
      const entries = await list(dir, deep);
      await new Promise<void>((resolve) => (answer = resolve));
      return entries;
    };
    const listing = storage.list('sayfalar', true);
    await storage.write(`${B}/d1.yjs`, bytes(2));
    answer();
    await listing;
    expect(storage.recentPages(5000)).toBeNull();
  });

  it('ignores changes outside the pages folder and passes every operation through', async () => {
    const { inner, storage } = setUp();
    await storage.list('sayfalar', true);
    await storage.write('agac/d1.yjs', bytes(2));
    await storage.remove('gecmis');
    expect(storage.recentPages(5000)).toEqual([]);
    expect(await storage.read('agac/d1.yjs')).toEqual(bytes(2));
    expect(inner.calls).toMatchObject({ list: 1, write: 1, remove: 1, read: 1 });
  });

  it('shares a listing of the pages under way with whoever asks meanwhile, unless an own change or a poll came after it began', async () => {
    const { inner, storage } = setUp();
    await inner.write(`${A}/d1.yjs`, bytes(2));
    const first = storage.listPages();
    expect(storage.listPages()).toBe(first);
    await storage.write(`${B}/d1.yjs`, bytes(3));
    const afterChange = storage.listPages();
    expect(afterChange).not.toBe(first);
    expect(paths(await afterChange)).toEqual([`${A}/d1.yjs`, `${B}/d1.yjs`]);
    await first;
    // Once answered, the next one is a new listing.
    const later = storage.listPages();
    expect(later).not.toBe(afterChange);
    // Nor is one under way shared past a poll: it may have begun before another device's change.
    storage.forget();
    const afterPoll = storage.listPages();
    expect(afterPoll).not.toBe(later);
    expect(inner.calls.list).toBe(4);
    await Promise.all([later, afterPoll]);
  });
});
