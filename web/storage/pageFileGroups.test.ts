import { describe, expect, it } from 'vitest';
import { groupPageFiles, pageFolderName } from './pageFileGroups';

const A = 'aaaaaaaa-0000-4000-8000-000000000001';
const B = 'BBBBBBBB-0000-4000-8000-000000000002';
const entry = (path: string) => ({ path, size: 1, mtime: 1 });
const listing = [entry(`sayfalar/${A}/d1.yjs`), entry('sayfalar/gevşek.yjs'), entry(`sayfalar/${B}/d2.yjs`), entry(`sayfalar/${A}/d2.yjs`)];

describe('groupPageFiles', () => {
  it('groups by the lower-cased page folder, leaving out files directly in the pages folder', () => {
    const groups = groupPageFiles(listing);
    expect([...groups.keys()]).toEqual([A, B.toLowerCase()]);
    expect(groups.get(A)?.map((one) => one.path)).toEqual([`sayfalar/${A}/d1.yjs`, `sayfalar/${A}/d2.yjs`]);
    expect(pageFolderName(groups.get(B.toLowerCase())!, B.toLowerCase())).toBe(B);
    expect(pageFolderName([], A)).toBe(A);
  });

  it('keeps only the pages asked for, whatever the case of their folder', () => {
    expect([...groupPageFiles(listing, new Set([B.toLowerCase()])).keys()]).toEqual([B.toLowerCase()]);
    expect(groupPageFiles(listing, new Set()).size).toBe(0);
  });
});
