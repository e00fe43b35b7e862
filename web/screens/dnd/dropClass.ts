import type { DropZone } from './zones';

/** The class that draws a drop mark: a line before or after (left or right for tabs in a row), or a frame. */
export function dropClass(mark: DropZone | null, horizontal = false): string {
  if (mark === null) return '';
  if (mark === 'into') return ' drop-into';
  if (horizontal) return mark === 'before' ? ' drop-left' : ' drop-right';
  return mark === 'before' ? ' drop-before' : ' drop-after';
}
