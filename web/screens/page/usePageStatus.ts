import { useEffect } from 'react';
import type { AppStore } from '../../state/AppStore';
import type { PageSource } from '../../state/PageSource';
import type { SaveState } from '../../state/types';

/**
 * Reports the open page's save state to the store as it changes, straight from `source` (no
 * source shows as an error): the time of every finished save in this view goes with it; when
 * the view goes the status is back to idle, no words and no save time. The view itself does not
 * render again for a change of the save state.
 */
export function usePageStatus(store: AppStore, source: PageSource | null): void {
  useEffect(() => {
    let previous: SaveState | null = null;
    const report = () => {
      const saveState = source ? source.getSnapshot().saveState : 'error';
      if (saveState === previous) return;
      const savedNow = saveState === 'saved' && previous === 'saving';
      previous = saveState;
      store.setStatus(savedNow ? { saveState, savedAt: new Date().toISOString() } : { saveState });
    };
    report();
    return source?.subscribe(report);
  }, [store, source]);
  useEffect(() => () => store.setStatus({ saveState: 'idle', words: 0, savedAt: null }), [store]);
}
