import { describe, expect, it } from 'vitest';
import type { BackupPage } from '../backupExport';
import { byPosition, pagePaths } from './backupPaths';

const page = (id: string, title: string, parentId: string | null = null, sectionId = 's1', position = 1): BackupPage => ({
  id,
  sectionId,
  parentId,
  title,
  position,
  createdAt: null,
  contentUpdatedAt: null,
  ydoc: null,
});

function paths(pages: BackupPage[]) {
  const doc = {
    notebooks: [{ id: 'n1', name: 'Defter: 1', position: 1 }],
    sections: [
      { id: 's1', notebookId: 'n1', parentId: null, name: 'İş', color: 'blue', position: 1 },
      { id: 's2', notebookId: 'n1', parentId: 's1', name: 'Konu', color: 'blue', position: 1 },
    ],
    pages,
  };
  const pathOf = pagePaths(doc);
  const found = new Map(byPosition(pages).map((p) => [p.id, pathOf(p)]));
  return pages.map((p) => [...found.get(p.id)!.folders, found.get(p.id)!.name].join('/'));
}

describe('pagePaths', () => {
  it('places pages by notebook, section, sub-section and parent, with unique names under Turkish case rules', () => {
    expect(
      paths([
        page('p1', 'Plan', null, 's1', 1),
        page('p2', 'plan', null, 's1', 2),
        page('p3', 'PLAN', null, 's2', 3),
        page('p4', 'IŞIK', null, 's1', 4),
        page('p5', 'ışık', null, 's1', 5),
        page('p6', '  ', 'p1', 's1', 6),
        page('p7', 'x', null, 'gone', 7),
      ]),
    ).toEqual(['Defter 1/İş/Plan', 'Defter 1/İş/plan (2)', 'Defter 1/İş/Konu/PLAN', 'Defter 1/İş/IŞIK', 'Defter 1/İş/ışık (2)', 'Defter 1/İş/Plan/Adsız sayfa', 'Defter/Bölüm/x']);
  });

  it('ends on parent chains that loop, placing the page that closes the loop as a root page', () => {
    expect(paths([page('a', 'A', 'b', 's1', 1), page('b', 'B', 'a', 's1', 2), page('c', 'C', 'c', 's1', 3)])).toEqual([
      'Defter 1/İş/B/A',
      'Defter 1/İş/B',
      'Defter 1/İş/C',
    ]);
  });
});
