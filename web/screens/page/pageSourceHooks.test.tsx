// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { ApiClient } from '../../storage/ApiClient';
import { AppStore } from '../../state/AppStore';
import { LocalPageSource } from '../../state/LocalPageSource';
import { fakePage } from '../../state/testing';
import { usePageSource } from './usePageSource';
import { usePageStatus } from './usePageStatus';

function storeOver(source: LocalPageSource) {
  const store = new AppStore({ api: {} as ApiClient, startLocal: async () => undefined });
  store.setPageSourceFactory(() => source);
  return store;
}

/** The page view's use of its source: renders counted, and the shown part of the snapshot. */
function renderPageHooks(store: AppStore) {
  let renders = 0;
  const hook = renderHook(() => {
    renders++;
    const { source, snapshot } = usePageSource(store, 'u', 'p');
    usePageStatus(store, source);
    return snapshot;
  });
  return { hook, renders: () => renders };
}

describe('the page view over its source', () => {
  it('does not render again when only the save state changes, while the status follows it with the time of each finished save', async () => {
    const fake = fakePage();
    const source = new LocalPageSource('p', fake.page);
    const store = storeOver(source);
    const { hook, renders } = renderPageHooks(store);
    await act(async () => fake.finishLoad());
    expect(hook.result.current).toMatchObject({ ready: true, loadFailed: false });
    expect(store.getState().status).toMatchObject({ saveState: 'saved', savedAt: null });
    const shown = hook.result.current;
    const before = renders();

    act(() => fake.setState('saving'));
    expect(store.getState().status.saveState).toBe('saving');
    act(() => fake.setState('saved'));
    expect(store.getState().status.saveState).toBe('saved');
    expect(store.getState().status.savedAt).not.toBeNull();
    expect(renders()).toBe(before);
    expect(hook.result.current).toBe(shown);

    // A sticky change is shown.
    act(() => void source.addSticky({ kind: 'note', text: 'yeni' }));
    expect(renders()).toBeGreaterThan(before);
    expect(hook.result.current.stickies).toEqual([expect.objectContaining({ kind: 'note', text: 'yeni' })]);

    hook.unmount();
    expect(store.getState().status).toMatchObject({ saveState: 'idle', words: 0, savedAt: null });
  });

  it('shows a load that failed, and reports it as an error', async () => {
    const fake = fakePage();
    const source = new LocalPageSource('p', fake.page);
    const store = storeOver(source);
    const { hook } = renderPageHooks(store);
    act(() => fake.setState('error'));
    expect(hook.result.current).toMatchObject({ ready: false, loadFailed: true });
    expect(store.getState().status.saveState).toBe('error');
  });
});
