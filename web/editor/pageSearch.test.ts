// @vitest-environment jsdom
import type { Editor, JSONContent } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';
import { describe, expect, test } from 'vitest';
import { clearFind, findSelectionSeed, findStatus, replaceAllMatches, replaceCurrentMatch, setFindQuery, stepFind } from './findCommands';
import { foldForFind } from './foldForFind';
import { EMPTY_FIND, findStateOf } from './pageSearch';
import { docOf, pageEditors, paragraph } from './testing/pageEditorHarness';

const pages = pageEditors();

const pageWith = (...blocks: JSONContent[]) => pages.open(docOf(...blocks));

const hitTexts = (page: Editor) => findStateOf(page.state).matches.map((match) => page.state.doc.textBetween(match.from, match.to));

describe('foldForFind', () => {
  test('Turkish lower case, then plain letters, unit for unit', () => {
    expect(foldForFind('İSTANBUL Istanbul ıstanbul ĞÜŞÖÇ ğüşöç Â')).toBe('istanbul istanbul istanbul gusoc gusoc â');
    const odd = 'ß\u0130\u{1F600}ǅ';
    expect(foldForFind(odd)).toHaveLength(odd.length);
  });
});

describe('in-page find', () => {
  test('istanbul in lower case finds every Turkish spelling; exact finds only its own', async () => {
    const page = await pageWith(paragraph('İSTANBUL, Istanbul ve ıstanbul; istanbul.'), paragraph('ISTANBUL'));
    setFindQuery(page, 'istanbul', false);
    expect(hitTexts(page)).toEqual(['İSTANBUL', 'Istanbul', 'ıstanbul', 'istanbul', 'ISTANBUL']);
    setFindQuery(page, 'istanbul', true);
    expect(hitTexts(page)).toEqual(['istanbul']);
  });

  test('hits select exactly the found text behind an image block and a line break', async () => {
    const page = await pageWith({ type: 'image', attrs: { src: '/api/files/a' } }, paragraph({ type: 'hardBreak' }, 'önce ', { type: 'hardBreak' }, 'Çiçek'));
    setFindQuery(page, 'cicek', false);
    expect(hitTexts(page)).toEqual(['Çiçek']);
    stepFind(page, 1);
    const { from, to } = page.state.selection;
    expect(page.state.doc.textBetween(from, to)).toBe('Çiçek');
  });

  test('hits do not overlap and never span two blocks', async () => {
    const page = await pageWith(paragraph('aaaa'), paragraph('a'), paragraph('a'));
    setFindQuery(page, 'aa', false);
    expect(findStatus(page)).toEqual({ count: 2, index: 0, capped: false });
  });

  test('2500 occurrences show 2000 and report the cap; replace all still replaces all of them', async () => {
    const page = await pageWith(...Array.from({ length: 25 }, () => paragraph('x '.repeat(100))));
    setFindQuery(page, 'x', false);
    expect(findStatus(page)).toEqual({ count: 2000, index: 0, capped: true });
    expect(findStateOf(page.state).decorations.find()).toHaveLength(2000);
    expect(replaceAllMatches(page, 'yy')).toBe(2500);
    expect(page.state.doc.textContent).not.toContain('x');
    expect(findStatus(page)).toEqual({ count: 0, index: -1, capped: false });
  });

  test('a new query starts at the first hit at or after the cursor; stepping wraps and selects', async () => {
    const page = await pageWith(paragraph('cat one cat two cat'));
    page.view.dispatch(page.state.tr.setSelection(TextSelection.create(page.state.doc, 5)));
    setFindQuery(page, 'cat', false);
    expect(findStatus(page).index).toBe(1);
    stepFind(page, 1);
    stepFind(page, 1);
    expect(findStatus(page).index).toBe(0);
    stepFind(page, -1);
    expect(findStatus(page).index).toBe(2);
    const current = findStateOf(page.state).matches[2];
    expect([page.state.selection.from, page.state.selection.to]).toEqual([current.from, current.to]);
    const classes = findStateOf(page.state)
      .decorations.find()
      .map((decoration) => (decoration as unknown as { type: { attrs: { class: string } } }).type.attrs.class);
    expect(classes).toEqual(['find-hit', 'find-hit', 'find-hit current']);
  });

  test('typing elsewhere keeps the same hit current and the count follows the edit', async () => {
    const page = await pageWith(paragraph('intro'), paragraph('note a, note b, note c'));
    setFindQuery(page, 'note', false);
    stepFind(page, 1);
    stepFind(page, 1);
    const before = findStateOf(page.state);
    expect(page.state.doc.textBetween(before.matches[2].from, before.matches[2].to + 2)).toBe('note c');
    // Typed into the first paragraph, before every hit, and itself a hit.
    page.view.dispatch(page.state.tr.insertText('Note ', 1));
    const after = findStateOf(page.state);
    expect(after.matches).toHaveLength(4);
    expect(after.index).toBe(3);
    expect(page.state.doc.textBetween(after.matches[3].from, after.matches[3].to + 2)).toBe('note c');
  });

  test('after replacing the current hit the next one is the first at or after the inserted text', async () => {
    const page = await pageWith(paragraph('foo foo foo'));
    setFindQuery(page, 'foo', false);
    expect(replaceCurrentMatch(page, 'foofoo')).toBe(true);
    expect(page.state.doc.textContent).toBe('foofoo foo foo');
    // The inserted text's own hits lie before the reference point and are skipped.
    expect(findStatus(page)).toEqual({ count: 4, index: 2, capped: false });
    expect(findStateOf(page.state).matches[2].from).toBe(8);
    clearFind(page);
    expect(replaceCurrentMatch(page, 'x')).toBe(false);
  });

  test('replace all works from the last hit to the first in one undoable step', async () => {
    const page = await pageWith(paragraph('Şu şu ŞU'));
    setFindQuery(page, 'su', false);
    expect(replaceAllMatches(page, 'o')).toBe(3);
    expect(page.state.doc.textContent).toBe('o o o');
    expect(replaceAllMatches(page, 'o')).toBe(0);
    page.commands.undo();
    expect(page.state.doc.textContent).toBe('Şu şu ŞU');
  });

  test('clearing ends the search; unrelated transactions leave the state untouched', async () => {
    const page = await pageWith(paragraph('abc abc'));
    setFindQuery(page, 'abc', false);
    const state = findStateOf(page.state);
    page.view.dispatch(page.state.tr.setSelection(TextSelection.create(page.state.doc, 3)));
    expect(findStateOf(page.state)).toBe(state);
    clearFind(page);
    expect(findStateOf(page.state)).toEqual(EMPTY_FIND);
    page.view.dispatch(page.state.tr.insertText('abc ', 1));
    expect(findStateOf(page.state)).toEqual(EMPTY_FIND);
  });

  test.each([
    { name: 'a short selection', from: 1, to: 6, seed: 'hello' },
    { name: 'an empty selection', from: 3, to: 3, seed: '' },
    { name: 'a selection across blocks', from: 3, to: 10, seed: '' },
    { name: 'a selection over 80 positions', from: 14, to: 95, seed: '' },
  ])('selection seed: $name', async ({ from, to, seed }) => {
    const page = await pageWith(paragraph('hello'), paragraph('w'.repeat(100)));
    page.view.dispatch(page.state.tr.setSelection(TextSelection.create(page.state.doc, from, to)));
    expect(findSelectionSeed(page)).toBe(seed);
  });
});
