import { describe, expect, it } from 'vitest';
import { nearestSurvivingNeighbour, rememberedPageOfSection, resolveAfterLoad } from './navigation';
import { notebook, page, section } from './testing';
import { pageDescendants, sectionLabel, topicOf, topicsOf } from './treeHelpers';

const sections = [section('top', 'n', 1), section('sub', 'n', 1, 'top'), section('empty', 'n', 2)];
const pages = [
  page('t1', 'top', 1),
  page('t2', 'top', 2),
  page('t3', 'top', 3),
  page('t2a', 'top', 1, 't2'),
  page('t2a1', 'top', 1, 't2a'),
  page('s1', 'sub', 1),
];
const tree = { sections, pages, lastPage: {} as Record<string, string> };

describe('topics', () => {
  it('lists root pages, then the root pages of sub-sections', () => {
    expect(topicsOf(tree, 'top').map((p) => p.id)).toEqual(['t1', 't2', 't3', 's1']);
  });
  it('finds the root of a chain and survives a cycle', () => {
    expect(topicOf(tree, 't2a1')).toBe('t2');
    const cyclic = { sections, pages: [page('a', 'top', 1, 'b'), page('b', 'top', 1, 'a')] };
    expect(['a', 'b']).toContain(topicOf(cyclic, 'a'));
    expect(topicOf(tree, 'ghost')).toBeNull();
  });
  it('orders descendants depth-first', () => {
    expect(pageDescendants(tree, 't2').map((p) => p.id)).toEqual(['t2a', 't2a1']);
  });
  it('labels a sub-section with its parent', () => {
    expect(sectionLabel(sections, 'sub')).toMatchObject({ label: 'top › sub', color: 'blue' });
    expect(sectionLabel(sections, 'ghost')).toEqual({ label: '' });
  });
});

describe('nearest surviving neighbour', () => {
  it.each([
    ['t2a1', ['t2a1'], 't2a'],
    ['t2a1', ['t2a1', 't2a'], 't2'],
    ['t2', ['t2', 't2a', 't2a1'], 't3'],
    ['t3', ['t3'], 's1'],
    ['s1', ['s1'], 't3'],
    ['t1', ['t1', 't2', 't3', 's1', 't2a', 't2a1'], null],
  ])('of %s when %j go → %s', (id, gone, expected) => {
    expect(nearestSurvivingNeighbour(tree, id, new Set(gone))).toBe(expected);
  });
});

describe('remembered pages', () => {
  it('uses the section\'s last page while still there, else its first topic\'s', () => {
    expect(rememberedPageOfSection({ ...tree, lastPage: { top: 't2a' } }, 'top')).toBe('t2a');
    expect(rememberedPageOfSection({ ...tree, lastPage: { top: 'gone', t1: 't1' } }, 'top')).toBe('t1');
    expect(rememberedPageOfSection({ ...tree, lastPage: {} }, 'empty')).toBeNull();
  });
});

describe('resolveAfterLoad', () => {
  const before = { sections, pages, lastPage: {}, notebookId: 'n', sectionId: 'top', activePageId: 't2a1', treeLoaded: true };
  const notebooks = [notebook('n')];

  it('keeps the open page when it is still there', () => {
    expect(resolveAfterLoad(before, { notebooks, sections, pages })).toEqual({ notebookId: 'n', sectionId: 'top', activePageId: 't2a1' });
  });
  it('opens the parent of a page deleted elsewhere', () => {
    const next = pages.filter((p) => p.id !== 't2a1');
    expect(resolveAfterLoad(before, { notebooks, sections, pages: next }).activePageId).toBe('t2a');
  });
  it('on the first load opens the first section that has topics', () => {
    const first = { ...before, sectionId: 'empty', activePageId: null, treeLoaded: false };
    const order = [section('empty', 'n', 0), section('top', 'n', 1)];
    expect(resolveAfterLoad(first, { notebooks, sections: order, pages })).toEqual({ notebookId: 'n', sectionId: 'top', activePageId: 't1' });
  });
  it('falls back to the first notebook and its first section', () => {
    const lost = { ...before, notebookId: 'gone', sectionId: 'gone', activePageId: null };
    expect(resolveAfterLoad(lost, { notebooks, sections, pages })).toEqual({ notebookId: 'n', sectionId: 'top', activePageId: 't1' });
  });
});
