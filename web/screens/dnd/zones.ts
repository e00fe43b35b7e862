/** Where over a drop target the pointer is. */
export type DropZone = 'before' | 'into' | 'after';

/** The usual share of a row's height at each end that means before or after. */
export const ROW_THRESHOLD = 0.28;

/**
 * Vertical zone: with r = (y − top) / height (0.5 for a zero height), `before` when r < t,
 * `after` when r ≥ 1 − t, else `into`.
 */
export function verticalZone(y: number, top: number, height: number, threshold = ROW_THRESHOLD): DropZone {
  const r = height > 0 ? (y - top) / height : 0.5;
  if (r < threshold) return 'before';
  if (r >= 1 - threshold) return 'after';
  return 'into';
}

/** Horizontal zone: `before` in the left half, else `after`. */
export function horizontalZone(x: number, left: number, width: number): DropZone {
  return x < left + width / 2 ? 'before' : 'after';
}
