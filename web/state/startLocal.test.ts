// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import * as Y from 'yjs';
import type { KeptStart } from '../storage/LocalBackend';
import { AppStore } from './AppStore';
import type { LocalNotes } from './localNotes';
import { startLocal } from './startLocal';
import { fakeApi, notebook, page, section } from './testing';
import type { TreeView } from './types';

const ME = { user: { id: 'yerel-d1', email: '', displayName: 'Bu cihaz' }, features: { local: true } };

function tree(title: string): TreeView {
  return { notebooks: [notebook('n1')], sections: [section('s1', 'n1', 1)], pages: [{ ...page('p1', 's1', 1), title }] };
}

/** A notes service whose start-up ends when the test says so, with `kept` as its kept tree. */
function startingService(kept: KeptStart | null, notices: string[] = []) {
  let finish = () => {};
  const ready = new Promise<void>((resolve) => (finish = resolve));
  const opened: string[] = [];
  const indexedFirst: (string | null)[] = [];
  const service = {
    ready,
    keptStart: Promise.resolve(kept),
    onTreeChange: () => () => undefined,
    onProblem: () => () => undefined,
    onLockClosed: () => () => undefined,
    onNotice: (listener: (message: string) => void) => {
      for (const message of notices) listener(message);
      return () => undefined;
    },
    flushAll: async () => undefined,
    freeze: () => undefined,
    unfreeze: () => undefined,
    isSealedImage: () => false,
    imageData: async () => null,
    indexFirst: (sectionId: string | null) => void indexedFirst.push(sectionId),
    open: (pageId: string) => {
      opened.push(pageId);
      return { doc: new Y.Doc(), state: 'loading', isLoaded: false, blockedReason: null, loaded: ready, subscribe: () => () => undefined, release: () => undefined };
    },
  } as unknown as LocalNotes;
  return { service, finish, opened, indexedFirst };
}

describe('the local start-up with a kept tree', () => {
  it('tells once what the start-up had to say, as the service is ready', async () => {
    const notice = 'Önceki geri yükleme yarıda kalmıştı; notlarına bir şey eklenmemişti. Yedek dosyan duruyor, yeniden geri yükleyebilirsin.';
    const { service, finish } = startingService(null);
    const noticing = { ...service, startNotice: notice } as LocalNotes;
    const store = new AppStore({ api: fakeApi(tree('Güncel başlık')).api, startLocal: (s) => startLocal(s, { backend: () => noticing }).then(() => undefined) });
    const started = store.init();
    finish();
    await started;
    expect(store.getState().toasts.map(({ text, kind }) => ({ text, kind }))).toEqual([{ text: notice, kind: 'info' }]);
  });

  it('shows the kept tree and opens its page before the service is ready, then the tree the service answers', async () => {
    const { service, finish, opened } = startingService({ me: ME as KeptStart['me'], tree: tree('Saklı başlık') });
    const store = new AppStore({ api: fakeApi(tree('Güncel başlık')).api, startLocal: (s) => startLocal(s, { backend: () => service }).then(() => undefined) });
    const started = store.init();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(store.getState()).toMatchObject({ user: { id: 'yerel-d1' }, treeLoaded: true, activePageId: 'p1', pages: [{ title: 'Saklı başlık' }] });
    store.pageSourceFor('yerel-d1', 'p1');
    expect(opened).toEqual(['p1']);

    finish();
    await started;
    expect(store.getState()).toMatchObject({ bootError: null, activePageId: 'p1', pages: [{ title: 'Güncel başlık' }] });
  });

  it('waits for the service when nothing is kept', async () => {
    const { service, finish } = startingService(null);
    const store = new AppStore({ api: fakeApi(tree('Güncel başlık')).api, startLocal: (s) => startLocal(s, { backend: () => service }).then(() => undefined) });
    const started = store.init();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(store.getState()).toMatchObject({ user: null, treeLoaded: false });
    finish();
    await started;
    expect(store.getState()).toMatchObject({ treeLoaded: true, pages: [{ title: 'Güncel başlık' }] });
  });

  it('tells the service which section is open, so that its pages are indexed first', async () => {
    const { service, finish, indexedFirst } = startingService(null);
    const twoSections: TreeView = { ...tree('Başlık'), sections: [section('s1', 'n1', 1), section('s2', 'n1', 2)] };
    const store = new AppStore({ api: fakeApi(twoSections).api, startLocal: (s) => startLocal(s, { backend: () => service }).then(() => undefined) });
    const started = store.init();
    finish();
    await started;
    expect(indexedFirst.at(-1)).toBe('s1');
    store.selectSection('s2');
    store.toast('başka bir değişiklik');
    expect(indexedFirst.at(-1)).toBe('s2');
    expect(indexedFirst.filter((id) => id === 's2')).toHaveLength(1);
  });
});

describe('notices of the start-up', () => {
  it('shows what the service told before the store listened, as a toast that stays for a while', async () => {
    const notice = 'Defter listesinin bu cihazdaki dosyası bozuk olduğu için üzerine yazılmadı, kenara alındı: agac/d1.yjs.bozuk-1 (klasör: /notlar).';
    const { service, finish } = startingService(null, [notice]);
    const store = new AppStore({ api: fakeApi(tree('Güncel başlık')).api, startLocal: (s) => startLocal(s, { backend: () => service }).then(() => undefined) });
    const started = store.init();
    finish();
    await started;
    expect(store.getState().toasts).toEqual([expect.objectContaining({ text: notice, kind: 'error' })]);
  });
});
