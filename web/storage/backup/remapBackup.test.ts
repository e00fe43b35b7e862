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

  it('keeps notebooks and sections within what one request takes, in their order, pages starting in the last of them', () => {
    const notebook = (n: number) => ({ id: `n${n}`, name: '' });
    const section = (n: number) => ({ id: `s${n}`, notebookId: 'n0', parentId: null, name: '', color: 'blue', position: n });
    const shape = (notebooks: number, sections: number, pages: number) =>
      backupBatches({
        notebooks: Array.from({ length: notebooks }, (_, i) => notebook(i)),
        sections: Array.from({ length: sections }, (_, i) => section(i)),
        pages: Array.from({ length: pages }, () => page(10)),
      }).map((batch) => [batch.notebooks?.length, batch.sections?.length, batch.pages.length]);
    const cases: [number, number, number, (number | undefined)[][]][] = [
      [50, 2000, 1, [[50, 2000, 1]]],
      [51, 3, 0, [[50, 0, 0], [1, 3, 0]]],
      [101, 0, 201, [[50, 0, 0], [50, 0, 0], [1, 0, 200], [undefined, undefined, 1]]],
      [1, 2001, 2, [[1, 2000, 0], [0, 1, 2]]],
    ];
    for (const [notebooks, sections, pages, expected] of cases) expect([notebooks, sections, pages, shape(notebooks, sections, pages)]).toEqual([notebooks, sections, pages, expected]);
    const order = backupBatches({ notebooks: [notebook(0)], sections: Array.from({ length: 2001 }, (_, i) => section(i)), pages: [] }).flatMap((batch) => batch.sections!.map((s) => s.id));
    expect(order).toEqual(Array.from({ length: 2001 }, (_, i) => `s${i}`));
  });
});
