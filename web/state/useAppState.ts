import { useSyncExternalStore } from 'react';
import type { AppStore } from './AppStore';
import type { AppState } from './types';

/** The store's record in a React component, re-rendered on every change. */
export function useAppState(store: AppStore): AppState {
  return useSyncExternalStore(store.subscribe, store.getState, store.getState);
}

/** One value derived from the record; the component re-renders only when it changes (compared with Object.is). */
export function useAppSelector<T>(store: AppStore, select: (state: AppState) => T): T {
  return useSyncExternalStore(
    store.subscribe,
    () => select(store.getState()),
    () => select(store.getState()),
  );
}
