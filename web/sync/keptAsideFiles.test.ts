import { describe, expect, it } from 'vitest';
import { damagedFilePath } from '../storage/folderLayout';
import { syncPathKind } from './fileKinds';

const PAGE = '0f8fad5b-d9cb-469f-a165-70867728950e';

describe('copies of damaged files kept aside', () => {
  it.each([`agac/d1.yjs`, `sayfalar/${PAGE}/d1.yjs`, `gecmis/${PAGE}/1734200000000-d1.yjs`])('are no kind of file to sync: %s', (path) => {
    expect(syncPathKind(path)).not.toBeNull();
    expect(syncPathKind(damagedFilePath(path, 1734200000000))).toBeNull();
  });
});
