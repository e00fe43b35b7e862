import { useMemo, useSyncExternalStore } from 'react';
import type { AppStore } from '../../state/AppStore';
import type { PageSource, PageSourceSnapshot } from '../../state/PageSource';

const UNAVAILABLE: PageSourceSnapshot = { ready: false, saveState: 'error', readOnlyReason: null, stickies: [] };
const noSubscription = () => () => undefined;

/**
 * The page's source from the store and its snapshot. The store keeps sources of recently open
 * pages and releases them itself, so the view does not. `null` when no source can be made.
 */
export function usePageSource(store: AppStore, userId: string, pageId: string) {
  const source = useMemo<PageSource | null>(() => {
    try {
      return store.pageSourceFor(userId, pageId);
    } catch {
      return null;
    }
  }, [store, userId, pageId]);
  const snapshot = useSyncExternalStore(
    source ? (listener) => source.subscribe(listener) : noSubscription,
    source ? source.getSnapshot : () => UNAVAILABLE,
  );
  return { source, snapshot };
}

/** Whether the page cannot be shown: no source, or its load ended in failure. */
export function cannotOpen(source: PageSource | null, snapshot: PageSourceSnapshot): boolean {
  return source === null || (!snapshot.ready && snapshot.saveState === 'error');
}
