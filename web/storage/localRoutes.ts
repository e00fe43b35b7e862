import type { LocalBackend } from './LocalBackend';

/** What a matched route is handed. */
export interface RouteRequest {
  /** Values of the pattern's `:name` parts. */
  params: Record<string, string>;
  query: URLSearchParams;
  /** The body when it is a plain object, else an empty object. */
  body: Record<string, unknown>;
  form?: FormData;
}

/** One row of the request table. */
export interface Route {
  method: 'GET' | 'POST' | 'PATCH' | 'DELETE';
  /**
   * The path's parts after `api`: literals, `:name` for any part, `:name:uuid` for a part that
   * must be a UUID.
   */
  parts: string[];
  /** Exact rows match only paths of exactly these parts; the others ignore further parts. */
  exact: boolean;
  /** Further condition on the query. */
  when?: (query: URLSearchParams) => boolean;
  run: (backend: LocalBackend, request: RouteRequest) => Promise<unknown> | unknown;
}

const ok = { ok: true } as const;

/**
 * The local notes service's whole request vocabulary, tried in order; the first row that
 * matches answers. Section locks are not offered yet, so their requests are unknown ones.
 */
export const LOCAL_ROUTES: readonly Route[] = [
  {
    method: 'GET',
    parts: ['auth', 'me'],
    exact: false,
    run: (backend) => ({
      user: { id: `yerel-${backend.device()}`, email: '', displayName: 'Bu cihaz' },
      features: { signup: false, google: false, password: false, local: true, locks: false },
    }),
  },
  { method: 'POST', parts: ['auth', 'logout'], exact: false, run: () => ok },
  { method: 'GET', parts: ['local'], exact: false, run: (backend) => backend.localInfo() },
  {
    method: 'GET',
    parts: ['tree'],
    exact: false,
    run: async (backend) => {
      await backend.keyring.warm(backend.tree.sealedTexts());
      return backend.tree.tree();
    },
  },
  { method: 'POST', parts: ['notebooks'], exact: true, run: (backend, { body }) => backend.tree.createNotebook(body) },
  { method: 'PATCH', parts: ['notebooks', ':id'], exact: true, run: (backend, { params, body }) => backend.tree.patchNotebook(params.id, body) },
  {
    method: 'DELETE',
    parts: ['notebooks', ':id'],
    exact: true,
    run: async (backend, { params }) => {
      await backend.tree.deleteNotebook(params.id);
      return ok;
    },
  },
  { method: 'POST', parts: ['sections'], exact: true, run: (backend, { body }) => backend.tree.createSection(body) },
  { method: 'PATCH', parts: ['sections', ':id'], exact: true, run: (backend, { params, body }) => backend.tree.patchSection(params.id, body) },
  {
    method: 'DELETE',
    parts: ['sections', ':id'],
    exact: true,
    run: async (backend, { params }) => {
      await backend.tree.deleteSection(params.id);
      return ok;
    },
  },
  { method: 'GET', parts: ['pages', ':id:uuid', 'versions'], exact: true, run: (backend, { params }) => backend.versions(params.id) },
  { method: 'POST', parts: ['pages'], exact: true, run: (backend, { body }) => backend.tree.createPage(body) },
  {
    method: 'POST',
    parts: ['pages', ':id', 'restore'],
    exact: true,
    run: async (backend, { params }) => {
      await backend.tree.restorePage(params.id);
      return ok;
    },
  },
  {
    method: 'POST',
    parts: ['pages', ':id:uuid', 'versions', ':version', 'restore'],
    exact: true,
    run: (backend, { params }) => backend.restoreVersion(params.id, params.version),
  },
  { method: 'PATCH', parts: ['pages', ':id'], exact: true, run: (backend, { params, body }) => backend.tree.patchPage(params.id, body) },
  {
    method: 'DELETE',
    parts: ['pages', ':id'],
    exact: true,
    when: (query) => query.get('permanent') === '1',
    run: async (backend, { params }) => {
      await backend.tree.purgePage(params.id);
      await backend.dropFiles([params.id]);
      return ok;
    },
  },
  {
    method: 'DELETE',
    parts: ['pages', ':id'],
    exact: true,
    run: async (backend, { params }) => {
      const deleted = await backend.tree.deletePage(params.id);
      for (const id of deleted) await backend.pages.get(id)?.flush();
      return { ok: true, deleted };
    },
  },
  { method: 'GET', parts: ['trash'], exact: false, run: (backend) => backend.trash() },
  {
    method: 'DELETE',
    parts: ['trash'],
    exact: false,
    run: async (backend) => {
      const purged = await backend.tree.emptyTrash();
      await backend.dropFiles(purged);
      return { ok: true, deleted: purged.length };
    },
  },
  { method: 'GET', parts: ['search'], exact: false, run: (backend, { query }) => backend.search(query.get('q') ?? '') },
  { method: 'GET', parts: ['board'], exact: false, run: (backend) => backend.board() },
  { method: 'GET', parts: ['export'], exact: false, run: (backend) => backend.exportAll() },
  { method: 'POST', parts: ['import'], exact: false, run: (backend, { body }) => backend.importBatch(body) },
  { method: 'POST', parts: ['files'], exact: true, run: (backend, { query, form }) => backend.upload(form, query.get('pageId')) },
];
