import { useLayoutEffect, useState, type RefObject } from 'react';

/**
 * How far the toolbar is folded, from 0 (everything on its row) to {@link MAX_FOLD}: 1 shows the
 * insert buttons as icons only; 2 moves the lists, 3 the highlighter, 4 table, code block, text
 * box and image, 5 drawing and sticky note, 6 font and size into the "…" menu. The least used
 * groups go first.
 */
export const MAX_FOLD = 6;

const overflows = (element: HTMLElement) => element.scrollWidth > element.clientWidth + 1;

/**
 * The fold level at which the toolbar fits its row: after each render, one more level while the
 * row overflows; when the toolbar grows wider, from 0 again (all before the browser paints).
 */
export function useToolbarFold(toolbar: RefObject<HTMLElement | null>): number {
  const [fold, setFold] = useState(0);

  // Only a wider row unfolds: were a narrower one to unfold too, a row whose width follows its
  // content would fold and unfold for ever.
  useLayoutEffect(() => {
    const element = toolbar.current;
    if (!element || typeof ResizeObserver === 'undefined') return;
    let width = element.clientWidth;
    const observer = new ResizeObserver(() => {
      if (element.clientWidth > width + 1) setFold(0);
      else if (overflows(element)) setFold((was) => Math.min(MAX_FOLD, was + 1));
      width = element.clientWidth;
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [toolbar]);

  useLayoutEffect(() => {
    const element = toolbar.current;
    if (element && fold < MAX_FOLD && overflows(element)) setFold(fold + 1);
  });

  return fold;
}
