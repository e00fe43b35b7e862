import { describe, expect, it } from 'vitest';
import { page, section } from '../../state/testing';
import { canNestSection, type DropPlan, mainTabDrop, pageTabDrop, sectionTabDrop, topicRowDrop, treeHeadDrop } from './dropRules';

// Section s: topics a, b, c; a has child a1; b has child b1.
const pages = [page('a', 's', 1), page('b', 's', 2), page('c', 's', 3), page('a1', 's', 1, 'a'), page('b1', 's', 1, 'b')];
const rows = ['a', 'b', 'c'];
const row = (id: string) => pages.find((p) => p.id === id)!;
const dragPage = (id: string) => ({ kind: 'page' as const, id });
const targetOf = (plan: DropPlan | null) => (plan?.kind === 'page' ? plan.target : undefined);

describe('topic row drops', () => {
  it('puts a childless page into the row', () => {
    expect(topicRowDrop(pages, dragPage('c'), row('b'), 'into', rows, false)).toEqual({
      zone: 'into',
      kind: 'page',
      id: 'c',
      target: { parentId: 'b' },
    });
  });

  it('offers no drop into the middle for a page with children, but places it before on the upper part', () => {
    expect(topicRowDrop(pages, dragPage('a'), row('b'), 'into', rows, false)).toBeNull();
    expect(targetOf(topicRowDrop(pages, dragPage('a'), row('b'), 'before', rows, false))).toEqual({
      sectionId: 's',
      parentId: null,
      beforeId: 'b',
    });
  });

  it('offers no drop into the row a page already belongs to', () => {
    expect(topicRowDrop(pages, dragPage('b1'), row('b'), 'into', rows, false)).toBeNull();
  });

  it('after a row goes before the next row without the dragged page, or last', () => {
    expect(targetOf(topicRowDrop(pages, dragPage('b'), row('a'), 'after', rows, false))?.beforeId).toBe('c');
    expect(targetOf(topicRowDrop(pages, dragPage('c'), row('a'), 'after', rows, false))?.beforeId).toBe('b');
    expect(targetOf(topicRowDrop(pages, dragPage('a'), row('c'), 'after', rows, false))?.beforeId).toBeNull();
  });

  it('takes nothing onto itself, no sections, and nothing while filtered', () => {
    expect(topicRowDrop(pages, dragPage('b'), row('b'), 'before', rows, false)).toBeNull();
    expect(topicRowDrop(pages, { kind: 'section', id: 'x' }, row('b'), 'before', rows, false)).toBeNull();
    expect(topicRowDrop(pages, dragPage('c'), row('b'), 'before', rows, true)).toBeNull();
    expect(treeHeadDrop(dragPage('c'), 's', true)).toBeNull();
    expect(targetOf(treeHeadDrop(dragPage('c'), 's', false))).toEqual({ sectionId: 's', parentId: null });
  });
});

describe('section tab drops', () => {
  const tabs = ['s1', 's2', 's3'];
  it('a page becomes a topic of the tab', () => {
    expect(sectionTabDrop(dragPage('p'), 's2', 'before', tabs)).toEqual({
      zone: 'into',
      kind: 'page',
      id: 'p',
      target: { sectionId: 's2', parentId: null },
    });
  });
  it('a section goes before or after another tab; onto itself nothing is marked', () => {
    const section = (id: string) => ({ kind: 'section' as const, id });
    expect(sectionTabDrop(section('s3'), 's1', 'before', tabs)).toMatchObject({ zone: 'before', beforeId: 's1' });
    expect(sectionTabDrop(section('s1'), 's2', 'after', tabs)).toMatchObject({ zone: 'after', beforeId: 's3' });
    expect(sectionTabDrop(section('s1'), 's3', 'after', tabs)).toMatchObject({ beforeId: null });
    expect(sectionTabDrop(section('s2'), 's2', 'before', tabs)).toBeNull();
    expect(sectionTabDrop(section('s2'), 's2', 'into', tabs)).toBeNull();
  });
  it('a section dropped in the middle of another becomes its sub-section', () => {
    expect(sectionTabDrop({ kind: 'section', id: 's3' }, 's1', 'into', tabs)).toEqual({ zone: 'into', kind: 'subsection', id: 's3', parentId: 's1' });
  });
});

describe('which sections may be nested', () => {
  // a has the sub-section a1; b is locked and open; c is locked and closed; d and e are plain.
  const sections = [
    section('a', 'n', 1),
    section('a1', 'n', 1, 'a'),
    section('b', 'n', 2, null, { lock: 'open' }),
    section('c', 'n', 3, null, { lock: 'closed' }),
    section('d', 'n', 4),
    section('e', 'n', 5),
  ];
  it.each([
    ['d', 'e', true],
    ['d', 'b', true],
    ['d', 'd', false],
    ['a', 'd', false],
    ['b', 'd', false],
    ['d', 'c', false],
    ['d', 'a1', false],
    ['x', 'd', false],
  ])('%s under %s: %s', (id, parentId, allowed) => {
    expect(canNestSection(sections, id, parentId)).toBe(allowed);
  });
});

describe('page tab drops', () => {
  // Topic t with tabs x, x1 (child of x), y.
  const tabs = ['x', 'x1', 'y'];
  const x = page('x', 's', 1, 't');
  const x1 = page('x1', 's', 1, 'x');
  it('places next to the tab under its parent', () => {
    expect(targetOf(pageTabDrop(dragPage('y'), x, 't', 'before', tabs))).toEqual({ parentId: 't', beforeId: 'x' });
    expect(targetOf(pageTabDrop(dragPage('y'), x1, 't', 'after', tabs))).toEqual({ parentId: 'x', beforeId: null });
    expect(targetOf(pageTabDrop(dragPage('x1'), x, 't', 'after', tabs))).toEqual({ parentId: 't', beforeId: 'y' });
  });
  it('takes neither the tab itself nor the topic', () => {
    expect(pageTabDrop(dragPage('x'), x, 't', 'after', tabs)).toBeNull();
    expect(pageTabDrop(dragPage('t'), x, 't', 'after', tabs)).toBeNull();
  });
  it('"Ana sayfa" makes the page the topic\'s first', () => {
    expect(mainTabDrop(dragPage('y'), 't', tabs)).toMatchObject({ zone: 'after', target: { parentId: 't', beforeId: 'x' } });
    expect(targetOf(mainTabDrop(dragPage('x'), 't', tabs))?.beforeId).toBe('x1');
    expect(mainTabDrop(dragPage('t'), 't', tabs)).toBeNull();
  });
});
