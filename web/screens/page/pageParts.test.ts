import { describe, expect, it } from 'vitest';
import { pageDate, pageDateSource } from './pageDate';
import type { Editor } from '@tiptap/core';
import { Schema } from '@tiptap/pm/model';
import { EditorState } from '@tiptap/pm/state';
import { findKey, pageSearchPlugin } from '../../editor/pageSearch';
import type { StickyEntry } from '../../state/PageSource';
import { findCountText, foundStickies, hitsIn, NONE_FOUND, replaceHits, stickyNote } from './stickyFind';

describe('find bar texts and sticky notes', () => {
  it.each([
    ['', 0, -1, false, 0, ''],
    ['a', 0, -1, false, 0, 'Yok'],
    ['a', 0, -1, false, 2, 'Metinde yok'],
    ['a', 5, 1, false, 0, '2 / 5'],
    ['a', 2000, 0, true, 0, '1 / 2000+'],
  ] as const)('count for %j with %s hits at %s (capped %s, %s boxes) is %j', (query, count, index, capped, boxes, text) => {
    expect(findCountText(query, count, index, capped, boxes)).toBe(text);
  });

  it('words the boxes note with and without page hits', () => {
    expect(stickyNote(3, 2)).toBe('Ayrıca 2 kutuda geçiyor (çerçeveyle işaretlendi).');
    expect(stickyNote(0, 1)).toBe('1 kutuda geçiyor (çerçeveyle işaretlendi).');
    expect(stickyNote(3, 0)).toBeNull();
  });

  it('finds in sticky text with Turkish folding unless exact, without overlaps, and replaces from the end', () => {
    expect(hitsIn('İSTANBUL, Istanbul, ıstanbul', 'istanbul', false)).toEqual([0, 10, 20]);
    expect(hitsIn('İSTANBUL, Istanbul, ıstanbul', 'istanbul', true)).toEqual([]);
    expect(hitsIn('aaaa', 'aa', false)).toEqual([0, 2]);
    expect(replaceHits('Kedi ve KEDİ', 'kedi', false, 'köpek')).toEqual({ text: 'köpek ve köpek', count: 2 });
  });
});

describe('framed sticky notes', () => {
  const schema = new Schema({ nodes: { doc: { content: 'paragraph+' }, paragraph: { content: 'text*' }, text: {} } });
  const editorSearching = (query: string, exact = false) => {
    const state = EditorState.create({ schema, plugins: [pageSearchPlugin()] });
    return { state: state.apply(state.tr.setMeta(findKey, { query, exact })) } as unknown as Editor;
  };
  const notes = [
    { id: 'a', text: 'Ankara ve İZMİR' },
    { id: 'b', text: 'izmir' },
    { id: 'c', text: 'Bursa' },
    { id: 'd', text: 42 },
  ] as unknown as StickyEntry[];

  it.each([
    ['izmir', false, ['a', 'b']],
    ['izmir', true, ['b']],
    ['yok', false, []],
  ] as const)('%j (exact %s) frames %j', (query, exact, ids) => {
    expect([...foundStickies(editorSearching(query, exact), notes)]).toEqual(ids);
  });

  it('frames nothing without a search', () => {
    expect(foundStickies(editorSearching(''), notes)).toBe(NONE_FOUND);
  });
});
