import type { ApiRoutes, Ok, RouteName } from './apiRoutes';
import type { LocalBackend } from './LocalBackend';
import { localAuth } from './localAuth';

/** What a matched route is handed. */
export interface RouteRequest {
  /** Values of the pattern's `:name` parts. */
  params: Record<string, string>;
  query: URLSearchParams;
  /** The body when it is a plain object, else an empty object. */
  body: Record<string, unknown>;
  form?: FormData;
}

/** How a route answers: what the route table says it answers. */
export type RouteRun<K extends RouteName> = (backend: LocalBackend, request: RouteRequest) => Promise<ApiRoutes[K]['answer']> | ApiRoutes[K]['answer'];

const ok: Ok = { ok: true };

/**
 * How the local notes service answers each route of the table, in the table's order: the router
 * tries them in this order and the first whose method, parts and query condition match answers.
 * The mapped type makes a route of the table without a row here, or a row answering another
 * shape than the table's, a type error.
 */
export const LOCAL_ROUTES: { [K in RouteName]: RouteRun<K> } = {
  'GET /api/auth/me': (backend) => localAuth(backend.device(), backend.keyring.canLock),
  'POST /api/auth/logout': () => ok,
  'GET /api/local': (backend) => backend.localInfo(),
  'GET /api/tree': async (backend) => {
    await backend.keyring.warm(backend.tree.sealedTexts());
    return backend.tree.tree();
  },
  'POST /api/locks/close': (backend) => backend.locks.closeAll(),
  'POST /api/notebooks': (backend, { body }) => backend.tree.createNotebook(body),
  'PATCH /api/notebooks/:id': (backend, { params, body }) => backend.tree.patchNotebook(params.id, body),
  'DELETE /api/notebooks/:id': async (backend, { params }) => {
    await backend.tree.deleteNotebook(params.id);
    return ok;
  },
  'POST /api/sections': (backend, { body }) => backend.reshaping(() => backend.tree.createSection(body)),
  'POST /api/sections/:id/lock': (backend, { params, body }) => backend.locks.set(params.id, body),
  'POST /api/sections/:id/unlock': (backend, { params, body }) => backend.locks.unlock(params.id, body),
  'POST /api/sections/:id/close': (backend, { params }) => backend.locks.closeSection(params.id),
  'POST /api/sections/:id/password': (backend, { params, body }) => backend.locks.changePassword(params.id, body),
  'PATCH /api/sections/:id': (backend, { params, body }) => backend.reshaping(() => backend.tree.patchSection(params.id, body)),
  'DELETE /api/sections/:id/lock': (backend, { params, body }) => backend.locks.remove(params.id, body),
  'DELETE /api/sections/:id': async (backend, { params }) => {
    await backend.tree.deleteSection(params.id);
    return ok;
  },
  'GET /api/pages/:id/versions': (backend, { params }) => backend.versions(params.id),
  'POST /api/pages': (backend, { body }) => backend.tree.createPage(body),
  'POST /api/pages/:id/restore': async (backend, { params }) => {
    await backend.tree.restorePage(params.id);
    return ok;
  },
  'POST /api/pages/:id/versions/:version/restore': (backend, { params }) => backend.restoreVersion(params.id, params.version),
  'PATCH /api/pages/:id': (backend, { params, body }) => backend.reshaping(() => backend.tree.patchPage(params.id, body)),
  'DELETE /api/pages/:id?permanent=1': async (backend, { params }) => {
    await backend.tree.purgePage(params.id);
    await backend.dropFiles([params.id]);
    return ok;
  },
  'DELETE /api/pages/:id': async (backend, { params }) => {
    const deleted = await backend.tree.deletePage(params.id);
    for (const id of deleted) await backend.pages.get(id)?.flush();
    return { ok: true, deleted };
  },
  'GET /api/trash': (backend) => backend.trash(),
  'DELETE /api/trash': async (backend) => {
    const purged = await backend.tree.emptyTrash();
    await backend.dropFiles(purged);
    return { ok: true, deleted: purged.length };
  },
  'GET /api/search': (backend, { query }) => backend.search(query.get('q') ?? ''),
  'GET /api/board': (backend) => backend.board(),
  'GET /api/export': (backend) => backend.exportAll(),
  'POST /api/import?restore=begin': (backend, { body }) => backend.beginRestore(body),
  'POST /api/import?restore=end': (backend) => backend.endRestore(),
  'POST /api/import': (backend, { body }) => backend.importBatch(body),
  'POST /api/files': (backend, { query, form }) => backend.upload(form, query.get('pageId')),
};
