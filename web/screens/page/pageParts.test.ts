import { describe, expect, it } from 'vitest';
import { pageDate, pageDateSource } from './pageDate';
import { findCountText, hitsIn, replaceHits, stickyNote } from './stickyFind';
import { placeNewSticky } from './stickyPlacement';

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

describe('new sticky notes', () => {
  const canvas = { columnLeft: 100, columnWidth: 600, innerWidth: 1200, scrollTop: 0, visibleHeight: 700 };

  it('stacks notes right of the column, 22 pixels apart', () => {
    const placed: ReturnType<typeof placeNewSticky>[] = [];
    for (let i = 0; i < 3; i++) placed.push(placeNewSticky('note', canvas, placed.map((p, n) => ({ ...p, id: String(n) }))));
    expect(placed.map((p) => [p.x, p.y])).toEqual([
      [728, 26],
      [728, 198],
      [728, 370],
    ]);
    expect(placed[0]).toMatchObject({ kind: 'note', color: 'yellow', text: '', w: 208, h: 150 });
  });

  it('goes to the right edge in a narrow canvas and near the top, stepped, when the band is full', () => {
    expect(placeNewSticky('text', { ...canvas, innerWidth: 500 }, []).x).toBe(256);
    expect(placeNewSticky('note', { ...canvas, innerWidth: 150 }, []).x).toBe(8);
    const full = [{ id: 'a', x: 728, y: 0, w: 208, h: 690 }];
    expect(placeNewSticky('note', canvas, full)).toMatchObject({ x: 710, y: 44 });
  });
});

describe('page head date', () => {
  it('prefers the last local edit, then the content time, then the update time', () => {
    expect(pageDateSource(5, '2026-01-02T00:00:00.000Z', '2026-01-03T00:00:00.000Z').getTime()).toBe(5);
    expect(pageDateSource(null, '2026-01-02T00:00:00.000Z', '2026-01-03T00:00:00.000Z').toISOString()).toBe('2026-01-02T00:00:00.000Z');
    expect(pageDateSource(null, null, '2026-01-03T00:00:00.000Z').toISOString()).toBe('2026-01-03T00:00:00.000Z');
  });

  it('writes weekday, day, long month, year and time in Turkish', () => {
    const text = pageDate(new Date(2026, 2, 5, 9, 7));
    expect(text).toContain('5 Mart 2026');
    expect(text).toContain('Perşembe');
    expect(text).toContain('09:07');
  });
});
