import { useMemo, useSyncExternalStore } from 'react';
import type { AppStore } from '../../state/AppStore';
import type { PageSource, PageSourceSnapshot } from '../../state/PageSource';

/** What the page view shows of its source's snapshot: all of it but the save state, which only the status shows. */
export interface ShownPageSource {
  ready: boolean;
  /** The load ended in failure. */
  loadFailed: boolean;
  readOnlyReason: string | null;
  stickies: PageSourceSnapshot['stickies'];
}

const UNAVAILABLE: ShownPageSource = { ready: false, loadFailed: true, readOnlyReason: null, stickies: [] };
const noSubscription = () => () => undefined;

const sameShown = (a: ShownPageSource, b: ShownPageSource) =>
  a.ready === b.ready && a.loadFailed === b.loadFailed && a.readOnlyReason === b.readOnlyReason && a.stickies === b.stickies;

/**
 * The part of `source`'s snapshot the view shows, as the same object for as long as that part
 * stays the same: the save state changes at the first keystroke after every save and again when
 * the save ends, and the whole page view would render again each time.
 */
function shownPart(source: PageSource): () => ShownPageSource {
  let shown: ShownPageSource | null = null;
  return () => {
    const snapshot = source.getSnapshot();
    const next = {
      ready: snapshot.ready,
      loadFailed: !snapshot.ready && snapshot.saveState === 'error',
      readOnlyReason: snapshot.readOnlyReason,
      stickies: snapshot.stickies,
    };
    if (shown === null || !sameShown(shown, next)) shown = next;
    return shown;
  };
}

/**
 * The page's source from the store and the part of its snapshot the view shows (its save state
 * goes to the status through {@link usePageStatus}). The store keeps sources of recently open
 * pages and releases them itself, so the view does not. `source` is null when none can be made.
 */
export function usePageSource(store: AppStore, userId: string, pageId: string) {
  const source = useMemo<PageSource | null>(() => {
    try {
      return store.pageSourceFor(userId, pageId);
    } catch {
      return null;
    }
  }, [store, userId, pageId]);
  const shown = useMemo(() => (source ? shownPart(source) : () => UNAVAILABLE), [source]);
  const snapshot = useSyncExternalStore(source ? (listener) => source.subscribe(listener) : noSubscription, shown);
  return { source, snapshot };
}

/** Whether the page cannot be shown: no source, or its load ended in failure. */
export function cannotOpen(source: PageSource | null, snapshot: ShownPageSource): boolean {
  return source === null || snapshot.loadFailed;
}
