import { useEffect, useRef } from 'react';
import type { AppStore } from '../../state/AppStore';
import type { SaveState } from '../../state/types';

/**
 * Reports the open page's save state to the store: the time of every finished save in this view
 * goes with it; when the view goes the status is back to idle, no words and no save time.
 */
export function usePageStatus(store: AppStore, saveState: SaveState): void {
  const previous = useRef<SaveState | null>(null);
  useEffect(() => {
    const savedNow = saveState === 'saved' && previous.current === 'saving';
    previous.current = saveState;
    store.setStatus(savedNow ? { saveState, savedAt: new Date().toISOString() } : { saveState });
  }, [store, saveState]);
  useEffect(() => () => store.setStatus({ saveState: 'idle', words: 0, savedAt: null }), [store]);
}
