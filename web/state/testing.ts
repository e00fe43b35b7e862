import * as Y from 'yjs';
import type { Api } from './AppStore';
import type { OpenPage } from './LocalPageSource';
import type { NotebookRow, PageRow, SectionRow, TreeView } from './types';

/** Small tree rows for tests: ids are short readable names. */
export function notebook(id: string, position = 1): NotebookRow {
  return { id, name: id, position };
}

export function section(id: string, notebookId: string, position = 1, parentId: string | null = null, extra: Partial<SectionRow> = {}): SectionRow {
  return { id, notebookId, parentId, name: id, color: 'blue', position, ...extra };
}

export function page(id: string, sectionId: string, position = 1, parentId: string | null = null): PageRow {
  return {
    id,
    sectionId,
    parentId,
    title: id,
    position,
    stickyCount: 0,
    updatedAt: '2026-01-01T00:00:00.000Z',
    contentUpdatedAt: null,
  };
}

/** A request the fake data interface was asked. */
export type Call = { method: string; path: string; body?: unknown };

/**
 * A data interface answering GET /api/tree with a copy of `tree` (read at each call, so a test may
 * change it) and /api/auth/me with the device user; every other call is recorded and answered by
 * `handler`, which may answer an error to fail the call.
 */
export function fakeApi(tree: TreeView, handler: (call: Call) => unknown = () => ({ ok: true })) {
  const calls: Call[] = [];
  const answer = async (call: Call) => {
    calls.push(call);
    if (call.method === 'GET' && call.path === '/api/tree') return structuredClone(tree);
    if (call.method === 'GET' && call.path === '/api/auth/me') {
      return { user: { id: 'yerel-d1', email: '', displayName: 'Bu cihaz' }, features: { local: true, locks: true } };
    }
    const result = handler(call);
    if (result instanceof Error) throw result;
    return result;
  };
  // Answers whatever the handler hands back, whatever type the route table gives the request.
  const api: Api = {
    get: <T>(path: string) => answer({ method: 'GET', path }) as Promise<T>,
    post: <T>(path: string, body?: unknown) => answer({ method: 'POST', path, body }) as Promise<T>,
    patch: <T>(path: string, body: unknown) => answer({ method: 'PATCH', path, body }) as Promise<T>,
    del: <T>(path: string, body?: unknown) => answer({ method: 'DELETE', path, body }) as Promise<T>,
  };
  return { api, calls, writes: () => calls.filter((c) => c.method !== 'GET') };
}

/** An open page for page-source tests: the test finishes its load and sets its save state and read-only reason. */
export function fakePage(doc = new Y.Doc()) {
  let state: OpenPage['state'] = 'loading';
  let loaded = false;
  let blockedReason: string | null = null;
  let resolveLoad!: () => void;
  const listeners = new Set<(s: OpenPage['state']) => void>();
  let released = 0;
  const page: OpenPage = {
    doc,
    get state() {
      return state;
    },
    get isLoaded() {
      return loaded;
    },
    get blockedReason() {
      return blockedReason;
    },
    loaded: new Promise<void>((r) => (resolveLoad = r)),
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    release() {
      released++;
    },
  };
  return {
    page,
    finishLoad() {
      loaded = true;
      state = 'saved';
      resolveLoad();
    },
    setState(next: OpenPage['state'], reason: string | null = blockedReason) {
      state = next;
      blockedReason = reason;
      for (const l of listeners) l(next);
    },
    released: () => released,
    listenerCount: () => listeners.size,
  };
}
