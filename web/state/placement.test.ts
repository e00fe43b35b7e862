import { describe, expect, it } from 'vitest';
import { placePagePlan, placeSectionPlan, positionBefore, shiftTarget } from './placement';
import { page, section } from './testing';

describe('positionBefore', () => {
  const siblings = [
    { id: 'a', position: 1 },
    { id: 'b', position: 2 },
    { id: 'c', position: 3 },
  ];
  it.each([
    ['c', 2.5],
    ['a', 0],
    ['b', 1.5],
    [null, 4],
    ['unknown', 4],
  ])('before %s → %s', (beforeId, expected) => {
    expect(positionBefore(siblings, beforeId)).toBe(expected);
  });
  it('gives 1 among no siblings', () => {
    expect(positionBefore([], null)).toBe(1);
  });
});

describe('placePagePlan', () => {
  const pages = [page('a', 's1', 1), page('b', 's1', 2), page('c', 's1', 3), page('a1', 's1', 1, 'a'), page('a11', 's1', 1, 'a1'), page('x', 's2', 1)];

  it('puts a page between two siblings at their mean', () => {
    expect(placePagePlan(pages, 'a', { beforeId: 'c' })).toEqual({ sectionId: 's1', parentId: null, position: 2.5 });
  });
  it('changes nothing when dropped on itself or just before its follower, or last while last', () => {
    expect(placePagePlan(pages, 'b', { beforeId: 'b' })).toBeNull();
    expect(placePagePlan(pages, 'b', { beforeId: 'c' })).toBeNull();
    expect(placePagePlan(pages, 'c', { beforeId: null })).toBeNull();
  });
  it('refuses a parent among its own descendants, or an unknown parent', () => {
    expect(placePagePlan(pages, 'a', { parentId: 'a11' })).toBeNull();
    expect(placePagePlan(pages, 'a', { parentId: 'a' })).toBeNull();
    expect(placePagePlan(pages, 'a', { parentId: 'ghost' })).toBeNull();
  });
  it('takes the parent\'s section under a parent, and the root of another section otherwise', () => {
    expect(placePagePlan(pages, 'x', { parentId: 'b' })).toEqual({ sectionId: 's1', parentId: 'b', position: 1 });
    expect(placePagePlan(pages, 'a1', { sectionId: 's2' })).toEqual({ sectionId: 's2', parentId: null, position: 2 });
    expect(placePagePlan(pages, 'b', { sectionId: 's2', beforeId: 'x' })).toEqual({ sectionId: 's2', parentId: null, position: 0 });
  });
});

describe('shiftTarget', () => {
  const ordered = [{ id: 'a' }, { id: 'b' }, { id: 'c' }];
  it.each([
    ['b', -1, 'a'],
    ['a', -1, undefined],
    ['a', 1, 'c'],
    ['b', 1, null],
    ['c', 1, undefined],
  ])('%s by %s → %s', (id, direction, expected) => {
    expect(shiftTarget(ordered, id, direction)).toBe(expected);
  });
});

describe('placeSectionPlan', () => {
  const sections = [
    section('t1', 'n', 1),
    section('t2', 'n', 2),
    section('t3', 'n', 3),
    section('sub', 'n', 1, 't1'),
    section('other', 'm', 1),
  ];
  it('reorders among top-level sections', () => {
    expect(placeSectionPlan(sections, 't3', { beforeId: 't1' })).toEqual({ parentId: null, notebookId: 'n', position: 0 });
    expect(placeSectionPlan(sections, 't1', { beforeId: 't2' })).toBeNull();
  });
  it('makes a section a sub-section of another notebook\'s section', () => {
    expect(placeSectionPlan(sections, 't2', { parentId: 'other' })).toEqual({ parentId: 'other', notebookId: 'm', position: 1 });
  });
  it('refuses a sub-section or itself as parent, and a section with sub-sections', () => {
    expect(placeSectionPlan(sections, 't2', { parentId: 'sub' })).toBeNull();
    expect(placeSectionPlan(sections, 't2', { parentId: 't2' })).toBeNull();
    expect(placeSectionPlan(sections, 't1', { parentId: 't2' })).toBe('has-subsections');
  });
  it('turns a sub-section into a top-level section', () => {
    expect(placeSectionPlan(sections, 'sub', { parentId: null })).toEqual({ parentId: null, notebookId: 'n', position: 4 });
  });
});
