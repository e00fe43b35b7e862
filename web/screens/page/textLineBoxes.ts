import type { PlacedBox } from '../../sticky/stickyPlacement';

/** How far above and below the visible band lines are measured. */
const BAND_MARGIN = 200;

/**
 * The boxes of the text lines of the page head and of the editor's blocks that lie in or near the
 * canvas's visible band, and the bottom of the last block, all in the canvas's scrolled
 * coordinates. A form field (the title) counts as one line across its width.
 */
export function textLineBoxes(canvas: HTMLElement, head: HTMLElement | null, editorRoot: HTMLElement | null): { lines: PlacedBox[]; end: number } {
  const origin = canvas.getBoundingClientRect();
  const toCanvas = (rect: DOMRect): PlacedBox => ({
    x: rect.left - origin.left + canvas.scrollLeft,
    y: rect.top - origin.top + canvas.scrollTop,
    w: rect.width,
    h: rect.height,
  });
  const low = canvas.scrollTop - BAND_MARGIN;
  const high = canvas.scrollTop + canvas.clientHeight + BAND_MARGIN;
  const inBand = (box: PlacedBox) => box.y + box.h >= low && box.y <= high;
  const lines: PlacedBox[] = [];
  const addTextOf = (element: Element) => {
    if (element instanceof HTMLInputElement || element instanceof HTMLTextAreaElement) {
      const box = toCanvas(element.getBoundingClientRect());
      if (inBand(box)) lines.push(box);
      return;
    }
    const range = document.createRange();
    range.selectNodeContents(element);
    for (const rect of range.getClientRects()) {
      const box = toCanvas(rect);
      if (box.w > 0 && box.h > 0 && inBand(box)) lines.push(box);
    }
    // Images and other replaced content are read, too.
    for (const media of element.querySelectorAll('img, canvas, video, hr')) {
      const box = toCanvas(media.getBoundingClientRect());
      if (box.w > 0 && box.h > 0 && inBand(box)) lines.push(box);
    }
  };
  if (head) for (const child of head.children) addTextOf(child);
  let end = 0;
  for (const block of editorRoot?.children ?? []) {
    const box = toCanvas(block.getBoundingClientRect());
    end = Math.max(end, box.y + box.h);
    if (inBand(box)) addTextOf(block);
  }
  return { lines, end };
}
