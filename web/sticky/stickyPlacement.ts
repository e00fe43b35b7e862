import { NEW_SIZE, type StickyKind } from './stickyLook';

/** What placing a note needs to know of the page canvas. */
export interface CanvasGeometry {
  /** The document column's left offset and width inside the canvas. */
  columnLeft: number;
  columnWidth: number;
  /** The canvas's inner width, scroll top and visible height. */
  innerWidth: number;
  scrollTop: number;
  visibleHeight: number;
  /**
   * The boxes of the text lines (and the title) in and near the visible band, and the bottom of
   * the page's text, in canvas coordinates; without them a note is placed by the column alone.
   */
  text?: { lines: PlacedBox[]; end: number };
}

export interface PlacedBox {
  x: number;
  y: number;
  w: number;
  h: number;
}

const COLUMN_GAP = 28;
const EDGE = 8;
const RIGHT_MARGIN = 20;
const NEIGHBOUR_MARGIN = 20;
const TOP_OFFSET = 26;
const STACK_GAP = 22;
const BOTTOM_ROOM = 12;
const CASCADE_STEP = 18;
const CASCADE_LENGTH = 5;

const TEXT_MARGIN = 6;
const SCAN_STEP = 4;

const overlaps = (a: PlacedBox, b: PlacedBox, margin: number) =>
  a.x < b.x + b.w + margin && a.x + a.w + margin > b.x && a.y < b.y + b.h + margin && a.y + a.h + margin > b.y;

/**
 * Where a new note of `kind` goes: right of the text column when there is room beside it, under
 * the notes already visible there; when the visible band is full, near its top, shifted in
 * 18-pixel steps that repeat every 5 notes. Without room beside the column (a narrow window) it
 * goes to the canvas's right edge, at the first height in the visible band where it covers no
 * text line and no other note, else under the end of the text: a new note must not hide what
 * the user is reading. It always lies inside the canvas's width.
 */
export function placeNewSticky(kind: StickyKind, canvas: CanvasGeometry, existing: PlacedBox[]): PlacedBox {
  const { w, h } = NEW_SIZE[kind];
  const edge = canvas.columnLeft + canvas.columnWidth + COLUMN_GAP;
  const beside = edge + w <= canvas.innerWidth - EDGE;
  const f = beside ? edge : Math.max(EDGE, canvas.innerWidth - w - RIGHT_MARGIN);
  if (!beside && canvas.text) return clearOfText(f, w, h, canvas, canvas.text, existing);
  const top = canvas.scrollTop;
  const bottom = top + canvas.visibleHeight;
  const neighbours = existing.filter(
    (n) => n.x < f + w + NEIGHBOUR_MARGIN && n.x + n.w > f - NEIGHBOUR_MARGIN && n.y < bottom && n.y + n.h > top,
  );
  let y = top + TOP_OFFSET;
  for (const n of neighbours) y = Math.max(y, n.y + n.h + STACK_GAP);
  let v = 0;
  if (y + h > bottom - BOTTOM_ROOM) {
    v = (existing.length % CASCADE_LENGTH) * CASCADE_STEP;
    y = top + TOP_OFFSET + v;
  }
  return { x: Math.max(EDGE, f - v), y, w, h };
}

function clearOfText(x: number, w: number, h: number, canvas: CanvasGeometry, text: NonNullable<CanvasGeometry['text']>, existing: PlacedBox[]): PlacedBox {
  const free = (box: PlacedBox) =>
    !text.lines.some((line) => overlaps(box, line, TEXT_MARGIN)) && !existing.some((note) => overlaps(box, note, STACK_GAP - 0.5));
  const top = canvas.scrollTop + TOP_OFFSET;
  const last = canvas.scrollTop + canvas.visibleHeight - BOTTOM_ROOM - h;
  for (let y = top; y <= last; y += SCAN_STEP) {
    const box = { x, y, w, h };
    if (free(box)) return box;
  }
  // Under the text, and under any note already there.
  let y = Math.max(top, text.end + STACK_GAP);
  for (let moved = true; moved; ) {
    moved = false;
    for (const note of existing) {
      if (overlaps({ x, y, w, h }, note, 0)) {
        y = note.y + note.h + STACK_GAP;
        moved = true;
      }
    }
  }
  return { x, y, w, h };
}

/** The left edge a note is drawn at: its stored `x`, moved left as far as needed to end inside a canvas `innerWidth` wide. */
export function shownLeft(x: number, w: number, innerWidth: number): number {
  if (innerWidth <= 0) return x;
  return Math.max(0, Math.min(x, innerWidth - w - EDGE));
}
