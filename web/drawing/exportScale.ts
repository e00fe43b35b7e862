/** Transparent space around the drawing in its picture, in pixels at scale 1. */
export const EXPORT_PADDING = 12;

/** The largest side a drawing's picture may have at scale 2. */
const MAX_SIDE_AT_DOUBLE_SCALE = 8000;

/**
 * The pixel scale of a drawing's picture whose size at scale 1 is `width` × `height`: 2 for
 * sharp lines on dense screens, 1 when twice the larger side would exceed 8000 pixels, which
 * keeps huge drawings within what a canvas can hold.
 */
export function exportScale(width: number, height: number): 1 | 2 {
  return 2 * Math.max(width, height) > MAX_SIDE_AT_DOUBLE_SCALE ? 1 : 2;
}
