/** The narrowest a drawing is placed, whatever the editor's width. */
const MIN_WIDTH = 120;

/** The widest a drawing may be placed in an editor `editorWidth` pixels wide. */
export function maxDrawingWidth(editorWidth: number): number {
  return Math.max(MIN_WIDTH, editorWidth);
}

/**
 * How much of its natural size the old drawing was shown at: its width in the page against its
 * picture's width at scale 1 (pictures are made at scale 2). 1 when the page gave no width, the
 * picture could not be measured, or the measure is not above 0.
 */
export function relativeSize(oldWidth: unknown, oldPictureWidth: number | null): number {
  if (typeof oldWidth !== 'number' || !Number.isFinite(oldWidth) || oldPictureWidth === null) return 1;
  const natural = oldPictureWidth / 2;
  return natural > 0 ? oldWidth / natural : 1;
}

/** The width a saved drawing is placed at: its export width times `factor`, at most `maxWidth`, rounded. */
export function placedWidth(exportWidth: number, maxWidth: number, factor = 1): number {
  return Math.round(Math.min(exportWidth * factor, maxWidth));
}
