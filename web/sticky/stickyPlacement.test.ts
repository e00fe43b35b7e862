import { describe, expect, it } from 'vitest';
import { stickyTilt } from './stickyLook';
import { placeNewSticky, shownLeft, type PlacedBox } from './stickyPlacement';

const wide = { columnLeft: 100, columnWidth: 700, innerWidth: 1200, scrollTop: 0, visibleHeight: 800 };

describe('placing new sticky notes', () => {
  it('stacks three notes right of the text, 22 pixels apart', () => {
    const placed: PlacedBox[] = [];
    for (let i = 0; i < 3; i++) placed.push(placeNewSticky('note', wide, placed));
    expect(placed).toEqual([
      { x: 828, y: 26, w: 208, h: 150 },
      { x: 828, y: 198, w: 208, h: 150 },
      { x: 828, y: 370, w: 208, h: 150 },
    ]);
  });

  it('cascades near the top of a full visible band, repeating every five notes', () => {
    const short = { ...wide, visibleHeight: 300 };
    const placed: PlacedBox[] = [placeNewSticky('note', short, [])];
    for (let i = 1; i < 7; i++) placed.push(placeNewSticky('note', short, placed));
    expect(placed.map((p) => [p.x, p.y])).toEqual([
      [828, 26],
      [810, 44],
      [792, 62],
      [774, 80],
      [756, 98],
      [828, 26],
      [810, 44],
    ]);
  });

  it('keeps a note inside a narrow canvas, never left of 8 pixels', () => {
    expect(placeNewSticky('text', { ...wide, columnLeft: 0, columnWidth: 500, innerWidth: 600 }, [])).toMatchObject({ x: 356, w: 224, h: 110 });
    expect(placeNewSticky('note', { ...wide, columnLeft: 0, columnWidth: 200, innerWidth: 150 }, []).x).toBe(8);
  });

  it('starts below the scroll top and ignores notes out of view or out of the column', () => {
    const scrolled = { ...wide, scrollTop: 1000 };
    const others = [
      { x: 828, y: 100, w: 208, h: 150 }, // above the visible band
      { x: 100, y: 1040, w: 208, h: 150 }, // left, in the text column
    ];
    expect(placeNewSticky('note', scrolled, others)).toMatchObject({ x: 828, y: 1026 });
  });
});

describe('placing a note where the window leaves no room beside the text', () => {
  // The column fills the canvas (850 wide); the note goes to x = 850 − 208 − 20 = 622.
  const narrow = { columnLeft: 0, columnWidth: 850, innerWidth: 850, scrollTop: 0, visibleHeight: 600 };
  const line = (y: number, right: number): PlacedBox => ({ x: 100, y, w: right - 100, h: 24 });

  it('takes the first height where it covers no text line', () => {
    // Long lines from 40 to 280, short ones (ending at 500) from 280 on.
    const lines = [line(40, 820), line(100, 820), line(250, 820), line(290, 500), line(330, 500), line(370, 500), line(410, 500), line(450, 500)];
    const box = placeNewSticky('note', { ...narrow, text: { lines, end: 480 } }, []);
    expect(box).toEqual({ x: 622, y: 282, w: 208, h: 150 });
  });

  it('goes under the text, and under a note already there, when every height covers text', () => {
    const lines = Array.from({ length: 30 }, (_, i) => line(20 + i * 24, 820));
    expect(placeNewSticky('note', { ...narrow, text: { lines, end: 740 } }, [])).toMatchObject({ x: 622, y: 762 });
    const there = { x: 600, y: 760, w: 208, h: 150 };
    expect(placeNewSticky('note', { ...narrow, text: { lines, end: 740 } }, [there])).toMatchObject({ x: 622, y: 932 });
  });

  it('avoids other notes in free space too', () => {
    const box = placeNewSticky('note', { ...narrow, text: { lines: [], end: 0 } }, [{ x: 620, y: 20, w: 208, h: 150 }]);
    expect(box.y).toBeGreaterThanOrEqual(170);
  });
});

describe('where a stored note is drawn', () => {
  it.each([
    [100, 208, 800, 100],
    [700, 208, 800, 584],
    [700, 208, 150, 0],
    [700, 208, 0, 700],
  ])('x %i, width %i on a canvas %i wide: drawn at %i', (x, w, width, left) => {
    expect(shownLeft(x, w, width)).toBe(left);
  });
});

describe('tilt', () => {
  it('is one of five angles and the same for the same id', () => {
    const angles = new Set(['a', 'b', 'c', 'd', 'e', 'f', 'g', 'zz9', 'k2x7q1lqg0v0'].map(stickyTilt));
    for (const angle of angles) expect([-1.1, -0.55, 0, 0.55, 1.1]).toContain(Number(angle.toFixed(2)));
    expect(angles.size).toBeGreaterThan(2);
    expect(stickyTilt('abc')).toBe(stickyTilt('abc'));
    // 'a' folds to 97: 97 mod 5 = 2 → 0°
    expect(stickyTilt('a')).toBe(0);
  });
});
