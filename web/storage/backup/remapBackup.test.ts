import { describe, expect, it } from 'vitest';
import { backupBatches } from './backupBatches';
import { labelledName, remapBackup } from './remapBackup';

const backup = {
  notebooks: [{ id: 'N1', name: 'Defter' }],
  sections: [
    { id: 's-sub', notebookId: 'x', parentId: 'S1', name: 'Konu', position: 1 },
    { id: 'S1', notebookId: 'n1', parentId: null, name: 'Bölüm', color: 'red', position: 1 },
    { id: 'orphan', notebookId: 'other', parentId: null, name: 'Yetim', position: 2 },
  ],
  pages: [
    { id: 'child', sectionId: 's1', parentId: 'top', title: 'Alt', position: 1 },
    { id: 'top', sectionId: 'S1', parentId: null, title: 'Üst', position: 5 },
    { id: 'elsewhere', sectionId: 's-sub', parentId: 'top', title: 'Başka yerde', position: 2 },
    { id: 'loop1', sectionId: 's1', parentId: 'loop2', title: 'L1', position: 3 },
    { id: 'loop2', sectionId: 's1', parentId: 'loop1', title: 'L2', position: 4 },
    { id: 'lost', sectionId: 'orphan', parentId: null, title: 'Kayıp', position: 1 },
  ],
};

describe('remapBackup', () => {
  it('gives new ids used by every reference, keeps what has a place and orders parents first', () => {
    const result = remapBackup(backup, 'yedek');
    const [notebook] = result.notebooks;
    expect(notebook.name).toBe('Defter (yedek)');
    expect(notebook.id).toMatch(/^[0-9a-f-]{36}$/);
    const [section, sub] = result.sections;
    expect(result.sections).toEqual([
      { id: section.id, notebookId: notebook.id, parentId: null, name: 'Bölüm', color: 'red', position: 1 },
      { id: sub.id, notebookId: notebook.id, parentId: section.id, name: 'Konu', color: 'blue', position: 1 },
    ]);
    const byTitle = new Map(result.pages.map((page) => [page.title, page]));
    expect(result.pages.map((page) => page.title)).toEqual(['Başka yerde', 'L2', 'Üst', 'Alt', 'L1']);
    expect(byTitle.get('Alt')!.parentId).toBe(byTitle.get('Üst')!.id);
    expect(byTitle.get('Başka yerde')).toMatchObject({ sectionId: sub.id, parentId: null });
    // The loop is cut where it closes: L1 → L2 → L1 leaves L2 without a parent.
    expect(byTitle.get('L2')!.parentId).toBeNull();
    expect(byTitle.get('L1')!.parentId).toBe(byTitle.get('L2')!.id);
    expect(result.skipped).toBe(1);
  });

  it.each([
    ['short', 'yedek 3 May', 'short (yedek 3 May)'],
    ['x'.repeat(120), 'yedek 3 May', `${'x'.repeat(106)} (yedek 3 May)`],
    [`${'x'.repeat(105)}😀`, 'yedek 3 May', `${'x'.repeat(105)} (yedek 3 May)`],
  ])('names %s with %s', (name, label, expected) => {
    expect(labelledName(name, label)).toBe(expected);
    expect(labelledName(name, label).length).toBeLessThanOrEqual(120);
  });
});

describe('backupBatches', () => {
  const page = (ydocLength: number) => ({ id: 'p', sectionId: 's', parentId: null, title: '', position: 1, contentUpdatedAt: null, ydoc: 'A'.repeat(ydocLength) });

  it('starts a new batch past the weight or the page count, never leaving a batch without pages', () => {
    const sizes = (pages: ReturnType<typeof page>[]) => backupBatches({ notebooks: [], sections: [], pages }).map((batch) => batch.pages.length);
    expect(sizes([])).toEqual([0]);
    expect(sizes(Array.from({ length: 401 }, () => page(10)))).toEqual([200, 200, 1]);
    expect(sizes([page(1_499_600), page(1_499_600), page(1)])).toEqual([2, 1]);
    expect(sizes([page(1_499_600), page(1_499_601)])).toEqual([1, 1]);
    expect(sizes([page(5_000_000), page(5_000_000)])).toEqual([1, 1]);
  });
});
