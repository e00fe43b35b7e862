import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../storage/ApiError';
import { AppStore, PREPARED_PAGE_MS } from './AppStore';
import type { PageSource } from './PageSource';
import { fakeApi, notebook, page, section, type Call } from './testing';
import { FakeDriveService } from './FakeDriveService';
import type { TreeView } from './types';

function sampleTree(): TreeView {
  return {
    notebooks: [notebook('n1')],
    sections: [section('s1', 'n1', 1), section('s2', 'n1', 2), section('sub', 'n1', 1, 's1')],
    pages: [page('p1', 's1', 1), page('p2', 's1', 2), page('p3', 's1', 3), page('c1', 's1', 1, 'p2'), page('x1', 's2', 1)],
  };
}

async function startedStore(tree = sampleTree(), handler?: (call: Call) => unknown) {
  const fake = fakeApi(tree, handler);
  const released: string[] = [];
  const store = new AppStore({ api: fake.api, startLocal: async (s) => s.setPageSourceFactory((_u, id) => ({ pageId: id, destroy: () => released.push(id) }) as unknown as PageSource) });
  await store.init();
  return { store, ...fake, tree, released };
}

/** A store whose page sources say which pages they were made for and which were released. */
async function countingStore() {
  const started = await startedStore();
  const made: string[] = [];
  started.store.setPageSourceFactory((_u, id) => {
    made.push(id);
    return { pageId: id, destroy: () => started.released.push(id) } as unknown as PageSource;
  });
  return { ...started, made };
}

describe('AppStore', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('signs in the device user and opens the first section with topics', async () => {
    const { store } = await startedStore();
    expect(store.getState()).toMatchObject({
      authReady: true,
      bootError: null,
      treeLoaded: true,
      user: { id: 'yerel-d1' },
      notebookId: 'n1',
      sectionId: 's1',
      activePageId: 'p1',
      recent: ['p1'],
    });
  });

  it('shows a failed start-up and offers a retry', async () => {
    const store = new AppStore({
      api: fakeApi(sampleTree()).api,
      startLocal: async () => {
        throw new ApiError(0, 'klasor_yok', 'Notlar klasörü açılamadı. (izin yok)');
      },
    });
    await store.init();
    expect(store.getState()).toMatchObject({ authReady: true, bootError: 'Notlar klasörü açılamadı. (izin yok)', user: null });
  });

  it('keeps at most 12 recent pages and releases the sources of the dropped ones', async () => {
    const tree = sampleTree();
    for (let i = 0; i < 13; i++) tree.pages.push(page(`q${i}`, 's2', i + 2));
    const { store, released } = await startedStore(tree);
    for (let i = 0; i < 13; i++) store.pageSourceFor('yerel-d1', `q${i}`);
    for (let i = 0; i < 13; i++) store.openPage(`q${i}`);
    const recent = store.getState().recent;
    expect(recent).toHaveLength(12);
    expect(recent[0]).toBe('q1');
    expect(recent.at(-1)).toBe('q12');
    expect(released).toContain('q0');
    expect(store.getState().lastPage).toMatchObject({ q12: 'q12', s2: 'q12' });
  });

  it('loads a page ahead when the pointer goes down on it: kept once opened, released when it is not', async () => {
    const { store, made, released } = await countingStore();
    // The topic p2 had its child page c1 open last: pressing on p2 loads c1, and the click opens it.
    store.openPage('c1');
    store.openPage('p1');
    store.releasePageSource('c1');
    made.length = 0;
    released.length = 0;
    store.prepareTopic('p2');
    expect(made).toEqual(['c1']);
    const prepared = store.pageSourceFor('yerel-d1', 'c1');
    store.openTopic('p2');
    expect(store.getState().activePageId).toBe('c1');
    expect(store.pageSourceFor('yerel-d1', 'c1')).toBe(prepared);
    // Switching on at once does not let the opened page go when its wait runs out.
    store.openPage('p1');
    vi.advanceTimersByTime(PREPARED_PAGE_MS + 1);
    expect(released).toEqual([]);
    expect(made).toEqual(['c1']);

    // Pressed but never chosen (a drag, or the pointer left): the page is let go, nothing else.
    store.preparePage('x1');
    store.preparePage('x1');
    expect(made).toEqual(['c1', 'x1']);
    vi.advanceTimersByTime(PREPARED_PAGE_MS - 1);
    expect(released).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(released).toEqual(['x1']);
    expect(store.getState().activePageId).toBe('p1');
    store.preparePage('missing');
    expect(made).toEqual(['c1', 'x1']);
  });

  it('follows a page deleted on another device to its parent at the next load', async () => {
    const { store, tree } = await startedStore();
    store.openPage('c1');
    tree.pages = tree.pages.filter((p) => p.id !== 'c1');
    await store.loadTree();
    expect(store.getState().activePageId).toBe('p2');
  });

  it('sends three quick renames as one request and keeps the typed title over tree loads', async () => {
    const { store, writes } = await startedStore();
    store.renamePage('p1', 'B');
    store.renamePage('p1', 'Ba');
    store.renamePage('p1', 'Baş');
    await store.loadTree();
    expect(store.getState().pages.find((p) => p.id === 'p1')?.title).toBe('Baş');
    await vi.advanceTimersByTimeAsync(450);
    expect(writes()).toEqual([{ method: 'PATCH', path: '/api/pages/p1', body: { title: 'Baş' } }]);
  });

  it('places a page between siblings at 2.5, and puts the list back when the service refuses', async () => {
    let refuse = false;
    const { store, writes } = await startedStore(undefined, (call) =>
      refuse ? new ApiError(423, 'kilitli', 'Bu bölüm kilitli; önce kilidini aç.') : call.body,
    );
    await store.placePage('p1', { beforeId: 'p3' });
    expect(store.getState().pages.find((p) => p.id === 'p1')?.position).toBe(2.5);
    expect(writes().at(-1)).toEqual({ method: 'PATCH', path: '/api/pages/p1', body: { sectionId: 's1', parentId: null, position: 2.5 } });
    expect(store.getState().toasts).toEqual([]); // reordering is not a move

    await store.placePage('p3', { sectionId: 's2' });
    expect(store.getState().toasts.at(-1)?.text).toBe('Sayfa taşındı.');

    refuse = true;
    const before = store.getState().pages;
    await store.placePage('p2', { sectionId: 's2' });
    expect(store.getState().pages).toBe(before);
    expect(store.getState().toasts.at(-1)).toMatchObject({ text: 'Bu bölüm kilitli; önce kilidini aç.', kind: 'error' });
  });

  it('answers null and says why when a page cannot be created', async () => {
    const { store } = await startedStore(undefined, () => new ApiError(0, 'klasor_yok', 'x'));
    expect(await store.createPage('s1')).toBeNull();
    expect(store.getState().toasts.at(-1)?.text).toBe('Bağlantı yokken yeni sayfa açılamıyor.');
    store.set({ sectionId: null });
    expect(await store.createPage()).toBeNull();
    expect(store.getState().toasts.at(-1)?.text).toBe('Önce bir bölüm aç.');
  });

  it('opens a new page with the caret in the title when it has no title', async () => {
    const { store } = await startedStore(undefined, (call) =>
      call.path === '/api/pages' ? page('new', 's1', 9) : { ok: true },
    );
    expect(await store.createPage('s1', null, '  ')).toBe('new');
    expect(store.getState()).toMatchObject({ activePageId: 'new', pendingFocus: { pageId: 'new', target: 'title' } });
  });

  it('keeps four toasts and lets them go after 3.2 s or 6 s', async () => {
    const { store } = await startedStore();
    for (const text of ['1', '2', '3', '4', '5']) store.toast(text);
    expect(store.getState().toasts.map((t) => t.text)).toEqual(['2', '3', '4', '5']);
    store.toast('hata', 'error');
    await vi.advanceTimersByTimeAsync(3200);
    expect(store.getState().toasts.map((t) => t.text)).toEqual(['hata']);
    await vi.advanceTimersByTimeAsync(2800);
    expect(store.getState().toasts).toEqual([]);
  });

  it('moves a deleted open page to its neighbour and names what went to the trash', async () => {
    const { store } = await startedStore(undefined, (call) =>
      call.method === 'DELETE' ? { ok: true, deleted: ['p2', 'c1'] } : { ok: true },
    );
    store.openPage('c1');
    await store.deletePage('p2');
    expect(store.getState().activePageId).toBe('p3');
    expect(store.getState().pages.map((p) => p.id)).not.toContain('c1');
    expect(store.getState().toasts.at(-1)?.text).toBe('Konu çöp kutusuna taşındı.');
  });

  it.each([
    ['a topic', (store: AppStore) => store.deletePage('p2'), 'Konu çöp kutusuna taşındı.', ['p2'], true],
    ['a section', (store: AppStore) => store.deleteSection('s1'), '"s1" bölümü çöp kutusuna taşındı.', ['p1', 'p2', 'p3'], true],
    ['a notebook', (store: AppStore) => store.deleteNotebook('n1'), '"n1" defteri çöp kutusuna taşındı.', ['p1', 'p2', 'p3', 'x1'], false],
  ] as const)('deleting %s says so in a toast whose "Geri al" restores its top pages from the trash', async (_, remove, text, restored, reopens) => {
    const { store, calls } = await startedStore(undefined, (call) => (call.method === 'DELETE' ? { ok: true } : undefined));
    store.openPage('p2');
    await remove(store);
    const toast = store.getState().toasts.at(-1)!;
    expect(toast.text).toBe(text);
    expect(toast.action?.label).toBe('Geri al');
    calls.length = 0;
    toast.action!.run();
    await vi.waitFor(() => expect(store.getState().toasts.at(-1)?.text).toBe('Sayfa geri alındı.'));
    expect(calls.filter((c) => c.method === 'POST').map((c) => c.path)).toEqual(restored.map((id) => `/api/pages/${id}/restore`));
    expect(calls.some((c) => c.method === 'GET' && c.path === '/api/tree')).toBe(true);
    if (reopens) expect(store.getState().activePageId).toBe('p2');
  });

  it('turns sections into sub-sections with the right words, and refuses one that has sub-sections', async () => {
    const { store } = await startedStore();
    await store.placeSection('s1', { parentId: 's2' });
    expect(store.getState().toasts.at(-1)).toMatchObject({
      text: 'Önce bu bölümün konularını taşı ya da sil; konuları olan bölüm konuya çevrilemez.',
      kind: 'error',
    });
    await store.placeSection('sub', { parentId: null });
    expect(store.getState().toasts.at(-1)?.text).toBe('"sub" artık ayrı bir bölüm.');
    await store.placeSection('sub', { parentId: 's2' });
    expect(store.getState().toasts.at(-1)?.text).toBe('"sub" artık "s2" bölümünün bir konusu.');
  });

  it('opens a quick note in the first section that is not locked shut', async () => {
    const tree = sampleTree();
    tree.sections[0] = section('s1', 'n1', 1, null, { lock: 'closed' });
    const { store, writes } = await startedStore(tree, (call) =>
      call.path === '/api/pages' ? page('q', 's2', 5) : { ok: true },
    );
    store.set({ sectionId: 's1' });
    await store.quickNote();
    expect(writes()[0]).toMatchObject({ path: '/api/pages', body: { sectionId: 's2', parentId: null } });
    expect((writes()[0].body as { title: string }).title).toMatch(/^Hızlı not · \d{1,2} \S+ \d{2}:\d{2}$/);
    expect(store.getState().toasts.at(-1)?.text).toBe('Bakılan bölüm kilitli olduğu için hızlı not "s2" bölümüne açıldı.');
  });

  it('answers prompt and confirm dialogs once', async () => {
    const { store } = await startedStore();
    const asked = store.promptDialog({ title: 'Yeni defter', label: 'Ad' });
    expect(store.getState().dialog).toMatchObject({ type: 'prompt', confirmText: 'Tamam', initial: '' });
    store.answerDialog('Okul');
    store.answerDialog('again');
    await expect(asked).resolves.toBe('Okul');
    expect(store.getState().dialog).toBeNull();
    const confirmed = store.confirmDialog({ title: 'Sil', message: 'Emin misin?' });
    store.closeDialog();
    await expect(confirmed).resolves.toBe(false);
    const replaced = store.confirmDialog({ title: 'Sil', message: 'Emin misin?' });
    store.openDialog({ type: 'search' });
    await expect(replaced).resolves.toBe(false);
    expect(store.getState().dialog).toEqual({ type: 'search' });
  });

  it('notifies status changes only when something shown changed', async () => {
    const { store } = await startedStore();
    let notified = 0;
    store.subscribe(() => notified++);
    store.setStatus({ saveState: 'saving' });
    store.setStatus({ saveState: 'saving' });
    expect(notified).toBe(1);
  });

  it('mirrors the attached sync service, once however often start-up attaches it, and only the latest one', async () => {
    const { store } = await startedStore();
    expect([store.getState().drive, store.driveService]).toEqual([null, null]);
    const first = new FakeDriveService({ state: 'idle', account: 'ilk' });
    store.attachDrive(first);
    store.attachDrive(first);
    first.set({ state: 'syncing' });
    expect(store.getState().drive).toMatchObject({ state: 'syncing', account: 'ilk' });
    expect(first.listening).toBe(1);
    const second = new FakeDriveService({ state: 'idle', account: 'ikinci' });
    store.attachDrive(second);
    first.set({ state: 'error' });
    expect([store.driveService, store.getState().drive, first.listening]).toEqual([second, second.getStatus(), 0]);
  });
});
