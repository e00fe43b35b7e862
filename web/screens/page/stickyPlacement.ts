import type { StickyEntry } from '../../state/PageSource';

/** Size of a new sticky note by kind. */
export const NEW_STICKY_SIZE = { note: { w: 208, h: 150 }, text: { w: 224, h: 110 } } as const;

/** What the page canvas tells about where a new sticky note can go. */
export interface CanvasGeometry {
  /** The document column's left offset and width inside the canvas. */
  columnLeft: number;
  columnWidth: number;
  /** The canvas's inner width, scroll top and visible height. */
  innerWidth: number;
  scrollTop: number;
  visibleHeight: number;
}

const num = (value: unknown, fallback = 0) => (typeof value === 'number' && Number.isFinite(value) ? value : fallback);

/**
 * Where a new sticky note of `kind` goes: right of the text column when it fits (else at the
 * canvas's right edge), under the notes already visible in that column, or, when the visible
 * band is full, near its top with an 18-pixel step that repeats every 5 notes.
 */
export function placeNewSticky(kind: 'note' | 'text', canvas: CanvasGeometry, stickies: readonly StickyEntry[]) {
  const { w, h } = NEW_STICKY_SIZE[kind];
  const edge = canvas.columnLeft + canvas.columnWidth + 28;
  const f = edge + w <= canvas.innerWidth - 8 ? edge : Math.max(8, canvas.innerWidth - w - 20);
  const top = canvas.scrollTop;
  const bottom = top + canvas.visibleHeight;
  let y = top + 26;
  for (const s of stickies) {
    const sx = num(s.x);
    const sy = num(s.y);
    const sw = num(s.w);
    const sh = num(s.h);
    const overlapsColumn = sx < f + w + 20 && sx + sw > f - 20;
    const overlapsBand = sy < bottom && sy + sh > top;
    if (overlapsColumn && overlapsBand) y = Math.max(y, sy + sh + 22);
  }
  let v = 0;
  if (y + h > bottom - 12) {
    v = (stickies.length % 5) * 18;
    y = top + 26 + v;
  }
  return { kind, color: 'yellow', text: '', x: Math.max(8, f - v), y, w, h };
}
