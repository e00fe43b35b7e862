import { describe, expect, it } from 'vitest';
import { notebook, page, section } from '../state/testing';
import { storeWith } from './testing/testStore';
import { windowKeyAction } from './windowHooks';

const key = (k: string, mods: Partial<KeyboardEvent> = {}) =>
  ({ key: k, code: `Key${k.toUpperCase()}`, ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, ...mods }) as KeyboardEvent;

describe('window shortcuts', () => {
  const tree = { notebooks: [notebook('n')], sections: [section('s', 'n')], pages: [page('p', 's')] };

  it('Ctrl+K opens the search, closes it when open, and does nothing over another dialog', () => {
    const { store } = storeWith(tree);
    windowKeyAction(store, key('k', { ctrlKey: true }))!();
    expect(store.getState().dialog).toEqual({ type: 'search' });
    windowKeyAction(store, key('k', { metaKey: true }))!();
    expect(store.getState().dialog).toBeNull();
    store.openDialog({ type: 'trash' });
    expect(windowKeyAction(store, key('k', { ctrlKey: true }))).toBeNull();
    expect(windowKeyAction(store, key('k', { ctrlKey: true, altKey: true }))).toBeNull();
  });

  it('Ctrl+F and Ctrl+H open the find bar only with a page open and no dialog', () => {
    const { store } = storeWith(tree);
    expect(windowKeyAction(store, key('f', { ctrlKey: true }))).toBeNull();
    store.set({ activePageId: 'p' });
    windowKeyAction(store, key('h', { ctrlKey: true }))!();
    expect(store.getState().find).toEqual({ withReplace: true, seq: 1 });
    expect(windowKeyAction(store, key('f', { ctrlKey: true, shiftKey: true }))).toBeNull();
    store.openDialog({ type: 'search' });
    expect(windowKeyAction(store, key('f', { ctrlKey: true }))).toBeNull();
  });

  it('Alt+N makes a quick note only without a dialog and without Ctrl', () => {
    const { store } = storeWith(tree);
    expect(windowKeyAction(store, key('n', { altKey: true }))).not.toBeNull();
    expect(windowKeyAction(store, key('n', { altKey: true, ctrlKey: true }))).toBeNull();
    store.openDialog({ type: 'search' });
    expect(windowKeyAction(store, key('n', { altKey: true }))).toBeNull();
  });
});
