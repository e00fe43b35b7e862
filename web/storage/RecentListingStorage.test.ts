import { describe, expect, it } from 'vitest';
import type { PagesListing } from './PagesListing';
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

const paths = (listing: PagesListing | null) => listing?.entries().map((entry) => entry.path).sort() ?? null;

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
    expect(new Set(recent!.entries())).toEqual(new Set(await inner.list('sayfalar', true)));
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

  it.each([
    { name: 'a write', change: (s: RecentListingStorage) => s.write(`${B}/d1.yjs`, bytes(2)) },
    { name: 'a rewrite', change: (s: RecentListingStorage) => s.write(`${A}/d1.yjs`, bytes(7)) },
    { name: 'a removed file', change: (s: RecentListingStorage) => s.remove(`${A}/d1.yjs`) },
    { name: 'a removed page folder', change: (s: RecentListingStorage) => s.remove(A) },
  ])('applies an own change that raced with a listing to its answer: $name', async ({ change }) => {
    const { inner, storage } = setUp();
    await inner.write(`${A}/d1.yjs`, bytes(2));
    await inner.write(`${A}/d2.yjs`, bytes(2));
    // Each listing is taken now but answered only after the change went through.
    const list = inner.list.bind(inner);
    for (const dir of ['sayfalar', A]) {
      let answer = () => undefined as void;
      inner.list = async (asked, deep) => {
        const entries = await list(asked, deep);
        await new Promise<void>((resolve) => (answer = resolve));
        return entries;
      };
      const listing = storage.list(dir, dir === 'sayfalar');
      await new Promise((resolve) => setTimeout(resolve));
      await change(storage);
      answer();
      await listing;
      inner.list = list;
      expect(new Set(storage.recentPages(5000)!.entries())).toEqual(new Set(await inner.list('sayfalar', true)));
      await inner.write(`${A}/d1.yjs`, bytes(2));
      await inner.write(`${A}/d2.yjs`, bytes(2));
      await inner.remove(B);
      await storage.list('sayfalar', true);
    }
  });

  it('ignores changes outside the pages folder and passes every operation through', async () => {
    const { inner, storage } = setUp();
    await storage.list('sayfalar', true);
    await storage.write('agac/d1.yjs', bytes(2));
    await storage.remove('gecmis');
    expect(storage.recentPages(5000)?.entries()).toEqual([]);
    expect(await storage.read('agac/d1.yjs')).toEqual(bytes(2));
    expect(inner.calls).toMatchObject({ list: 1, write: 1, remove: 1, read: 1 });
  });

  it('shares a listing of the pages under way with whoever asks meanwhile, also past an own change, but not past a poll', async () => {
    const { inner, storage } = setUp();
    await inner.write(`${A}/d1.yjs`, bytes(2));
    const first = storage.listPages();
    expect(storage.listPages()).toBe(first);
    await storage.write(`${B}/d1.yjs`, bytes(3));
    // The own change is applied to it once it is in.
    expect(storage.listPages()).toBe(first);
    expect(paths(await first)).toEqual([`${A}/d1.yjs`, `${B}/d1.yjs`]);
    // Once answered, the next one is a new listing.
    const later = storage.listPages();
    expect(later).not.toBe(first);
    // Nor is one under way shared past a poll: it may have begun before another device's change.
    storage.forget();
    const afterPoll = storage.listPages();
    expect(afterPoll).not.toBe(later);
    expect(inner.calls.list).toBe(3);
    await Promise.all([later, afterPoll]);
    // Whichever answers, the same listing object stays, kept current.
    expect(await later).toBe(await afterPoll);
  });
});
