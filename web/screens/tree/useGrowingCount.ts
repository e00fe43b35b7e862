import { useEffect, useState } from 'react';

/** Rows drawn at once: more than a tall window shows. */
export const FIRST_ROWS = 120;
/** Rows added in each later frame. */
export const ROWS_PER_FRAME = 300;

/**
 * How many of `total` rows to draw: the first {@link FIRST_ROWS} at once, then more after each
 * painted frame until all are there. A section of thousands of topics then shows its first rows
 * without waiting for every row below them to be built.
 */
export function useGrowingCount(total: number): number {
  const [count, setCount] = useState(FIRST_ROWS);
  useEffect(() => {
    if (count >= total) return;
    // After the frame the rows drawn so far are painted in, not before it.
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setCount((drawn) => drawn + ROWS_PER_FRAME), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [count, total]);
  return Math.min(count, total);
}
