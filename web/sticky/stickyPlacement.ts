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

/**
 * Where a new note of `kind` goes: right of the text column (inside the canvas when the window
 * is narrow), under the notes already visible in that column; when the visible band is full,
 * near its top, shifted in 18-pixel steps that repeat every 5 notes.
 */
export function placeNewSticky(kind: StickyKind, canvas: CanvasGeometry, existing: PlacedBox[]): PlacedBox {
  const { w, h } = NEW_SIZE[kind];
  const edge = canvas.columnLeft + canvas.columnWidth + COLUMN_GAP;
  const f = edge + w <= canvas.innerWidth - EDGE ? edge : Math.max(EDGE, canvas.innerWidth - w - RIGHT_MARGIN);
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
