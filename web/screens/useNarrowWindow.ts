import { useSyncExternalStore } from 'react';

/**
 * The narrowest window in which the section rail, the tree panel and a readable editor fit side
 * by side; below it the two panels fold into an overlay opened from the title bar.
 */
export const PANELS_FOLD_WIDTH = 1000;

const query = `(max-width: ${PANELS_FOLD_WIDTH - 0.02}px)`;

function subscribe(listener: () => void): () => void {
  if (typeof matchMedia !== 'function') return () => undefined;
  const list = matchMedia(query);
  list.addEventListener('change', listener);
  return () => list.removeEventListener('change', listener);
}

const narrowNow = () => typeof matchMedia === 'function' && matchMedia(query).matches;

/** True while the window is narrower than {@link PANELS_FOLD_WIDTH}. */
export function useNarrowWindow(): boolean {
  return useSyncExternalStore(subscribe, narrowNow, () => false);
}
