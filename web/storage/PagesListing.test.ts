import { describe, expect, it } from 'vitest';
import type { StorageEntry } from './FolderStorage';
import { PagesListing } from './PagesListing';

const A = 'aaaaaaaa-2222-4333-8444-555555555555';
const B = 'bbbbbbbb-2222-4333-8444-555555555555';
const C = 'cccccccc-2222-4333-8444-555555555555';
const file = (path: string, size = 2, mtime = 1): StorageEntry => ({ path, size, mtime });

/** A listing of A (two devices, its folder once in upper case), B and a loose file, with the pages each change tells. */
function setUp() {
  const listing = new PagesListing([
    file(`sayfalar/${A}/d1.yjs`),
    file(`sayfalar/${A.toUpperCase()}/d2.yjs`),
    file(`sayfalar/${B}/d1.yjs`),
    file('sayfalar/okubeni.txt'),
  ]);
  const told: string[][] = [];
  listing.onChange((pages) => told.push([...pages].sort()));
  return { listing, told };
}

const paths = (entries: readonly StorageEntry[]) => entries.map((entry) => entry.path).sort();

describe('a kept listing of the pages folder', () => {
  it('groups the files by page whatever the case of their folder, and answers one folder as it is spelled', () => {
    const { listing } = setUp();
    expect(paths(listing.files(A))).toEqual([`sayfalar/${A.toUpperCase()}/d2.yjs`, `sayfalar/${A}/d1.yjs`]);
    expect(paths(listing.folderFiles(`sayfalar/${A}`))).toEqual([`sayfalar/${A}/d1.yjs`]);
    expect(listing.files(C)).toEqual([]);
    expect(paths(listing.entries())).toHaveLength(4);
  });

  it.each([
    { name: 'a file rewritten', change: (l: PagesListing) => l.written(file(`sayfalar/${A}/d1.yjs`, 9, 2)), told: [[A]], a: 2, b: 1 },
    { name: 'a new page folder', change: (l: PagesListing) => l.written(file(`sayfalar/${C}/d1.yjs`)), told: [[C]], a: 2, b: 1 },
    { name: 'a file removed', change: (l: PagesListing) => l.removed(`sayfalar/${A}/d1.yjs`), told: [[A]], a: 1, b: 1 },
    { name: 'a page folder removed', change: (l: PagesListing) => l.removed(`sayfalar/${B}`), told: [[B]], a: 2, b: 0 },
    { name: 'the other spelling of a folder removed', change: (l: PagesListing) => l.removed(`sayfalar/${A.toUpperCase()}`), told: [[A]], a: 1, b: 1 },
    { name: 'a page folder listed anew', change: (l: PagesListing) => l.folderListed(`sayfalar/${B}`, [file(`sayfalar/${B}/d1.yjs`), file(`sayfalar/${B}/d4.yjs`)]), told: [[B]], a: 2, b: 2 },
    { name: 'a loose file written', change: (l: PagesListing) => l.written(file('sayfalar/okubeni.txt', 5)), told: [], a: 2, b: 1 },
    { name: 'the whole folder removed', change: (l: PagesListing) => l.removed('sayfalar'), told: [[A, B]], a: 0, b: 0 },
  ])('tells exactly the pages a change touched: $name', ({ change, told: expected, a, b }) => {
    const { listing, told } = setUp();
    const before = listing.files(A);
    const copy = [...before];
    change(listing);
    expect(told).toEqual(expected);
    expect([listing.files(A).length, listing.files(B).length]).toEqual([a, b]);
    // What was handed out before still shows what it showed: a summary made from it may keep it.
    expect(before).toEqual(copy);
  });

  it('tells, when a new listing takes its place, the pages changed, added and gone, and nothing else', () => {
    const { listing, told } = setUp();
    listing.replace(
      new PagesListing([
        // A: the same files in another order.
        file(`sayfalar/${A.toUpperCase()}/d2.yjs`),
        file(`sayfalar/${A}/d1.yjs`),
        file(`sayfalar/${C}/d1.yjs`),
      ]),
    );
    expect(told).toEqual([[B, C]]);
    listing.replace(new PagesListing([file(`sayfalar/${A.toUpperCase()}/d2.yjs`), file(`sayfalar/${A}/d1.yjs`, 2, 5), file(`sayfalar/${C}/d1.yjs`)]));
    expect(told).toEqual([[B, C], [A]]);
    // Nothing changed: nobody is told.
    listing.replace(new PagesListing(listing.entries()));
    expect(told).toHaveLength(2);
  });
});
