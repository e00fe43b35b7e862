import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../storage/ApiError';
import { AppStore } from './AppStore';
import type { PageSource } from './PageSource';
import { fakeApi, notebook, page, section, type Call } from './testing';
import type { TreeView } from './types';

/** Section s1 (locked, open) with a sub-section and pages in both; s2 without a lock. */
function lockedTree(): TreeView {
  return {
    notebooks: [notebook('n1')],
    sections: [section('s1', 'n1', 1, null, { lock: 'open' }), section('sub', 'n1', 1, 's1'), section('s2', 'n1', 2)],
    pages: [page('p1', 's1', 1), page('c1', 'sub', 1), page('x1', 's2', 1)],
  };
}

/** The tree as the service answers once s1's lock is closed: its sub-section and pages are gone. */
function closedTree(): TreeView {
  return {
    notebooks: [notebook('n1')],
    sections: [section('s1', 'n1', 1, null, { lock: 'closed' }), section('s2', 'n1', 2)],
    pages: [page('x1', 's2', 1)],
  };
}

async function started(handler?: (call: Call) => unknown) {
  const tree = lockedTree();
  const fake = fakeApi(tree, (call) => {
    if (call.method === 'POST' && /close$/.test(call.path)) Object.assign(tree, closedTree());
    return handler?.(call) ?? { ok: true };
  });
  const released: string[] = [];
  const store = new AppStore({
    api: fake.api,
    startLocal: async (s) => s.setPageSourceFactory((_u, id) => ({ pageId: id, destroy: () => released.push(id) }) as unknown as PageSource),
  });
  await store.init();
  for (const id of ['p1', 'c1', 'x1']) store.pageSourceFor('yerel-d1', id);
  return { store, released, ...fake };
}

describe('closing section locks', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('closes one section: renames first, then the open page inside and its sources, then the request and a fresh tree', async () => {
    const { store, released, calls } = await started();
    store.openPage('c1');
    store.renamePage('c1', 'Gizli');
    await store.closeSection('s1');

    const sent = calls.filter((c) => c.path !== '/api/auth/me').slice(1); // after the first tree load
    expect(sent).toEqual([
      { method: 'PATCH', path: '/api/pages/c1', body: { title: 'Gizli' } },
      { method: 'POST', path: '/api/sections/s1/close', body: undefined },
      { method: 'GET', path: '/api/tree' },
    ]);
    expect(released.sort()).toEqual(['c1', 'p1']);
    expect(store.getState()).toMatchObject({ activePageId: null, sectionId: 's1' });
    expect(store.getState().sections.find((s) => s.id === 's1')?.lock).toBe('closed');
  });

  it('leaves a page outside the section open and its source held', async () => {
    const { store, released } = await started();
    store.openPage('x1');
    await store.closeSection('s1');
    expect(store.getState().activePageId).toBe('x1');
    expect(released).not.toContain('x1');
  });

  it('closing all locks closes the open page inside with the dialog and find, and asks nothing when none is open', async () => {
    const { store, released, writes } = await started();
    store.openPage('p1');
    const asked = store.promptDialog({ title: 'Yeni defter', label: 'Ad' });
    store.openFind(false);
    await store.closeAllLocks();
    await expect(asked).resolves.toBeNull();
    expect(store.getState()).toMatchObject({ activePageId: null, dialog: null, find: null });
    expect(released.sort()).toEqual(['c1', 'p1']);
    expect(writes()).toEqual([{ method: 'POST', path: '/api/locks/close', body: undefined }]);

    await store.closeAllLocks(); // every lock is closed now
    expect(writes()).toHaveLength(1);
  });

  it('keeps the dialog and find when the open page lies outside the open locks', async () => {
    const { store } = await started();
    store.openPage('x1');
    store.openDialog({ type: 'search' });
    store.openFind(true);
    await store.closeAllLocks();
    expect(store.getState()).toMatchObject({ activePageId: 'x1', dialog: { type: 'search' }, find: { withReplace: true } });
  });

  it.each([
    ['one section', (store: AppStore) => store.closeSection('s1')],
    ['all locks', (store: AppStore) => store.closeAllLocks()],
  ])('shows a refused close of %s as an error toast', async (_name, close) => {
    const { store } = await started((call) => (call.method === 'POST' ? new ApiError(500, 'hata', 'Klasöre yazılamadı.') : undefined));
    await close(store);
    expect(store.getState().toasts.at(-1)).toMatchObject({ text: 'Klasöre yazılamadı.', kind: 'error' });
  });

  it('opens a lock with the password and reloads the tree; a wrong password reaches the caller', async () => {
    const { store, writes } = await started((call) =>
      call.path.endsWith('/unlock') && (call.body as { password: string }).password !== 'doğru şifre'
        ? new ApiError(403, 'yanlis_sifre', 'Şifre yanlış.')
        : undefined,
    );
    await expect(store.unlockSection('s1', 'yanlış')).rejects.toThrow('Şifre yanlış.');
    await store.unlockSection('s1', 'doğru şifre');
    expect(writes().map((c) => [c.path, c.body])).toEqual([
      ['/api/sections/s1/unlock', { password: 'yanlış' }],
      ['/api/sections/s1/unlock', { password: 'doğru şifre' }],
    ]);
  });
});
