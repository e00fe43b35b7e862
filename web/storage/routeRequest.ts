import { ApiError } from './ApiError';
import type { LocalBackend } from './LocalBackend';
import type { RouteName } from './apiRoutes';
import { LOCAL_ROUTES, type RouteRun } from './localRoutes';
import { fieldsOf } from './treeInput';
import { isUuid } from './uuid';

/** What every request that matches no route answers. */
export function routeNotFound(): ApiError {
  return new ApiError(404, 'bulunamadi', 'Bulunamadı.');
}

/** One row of the router, parsed from its route name. */
interface Route {
  name: RouteName;
  method: string;
  /** The path's parts after `api`: literals, or `:name` for any part. */
  parts: string[];
  /** Exact rows match only paths of exactly these parts; the others ignore further parts. */
  exact: boolean;
  /** The query parameter and value the row also needs, if any. */
  query: [string, string] | null;
}

/** Rows that look only at the parts they name. */
const LOOSE = new Set(['auth', 'local', 'tree', 'trash', 'search', 'board', 'export', 'import']);
/** Parts that must be UUIDs for their row to match. */
const UUID_PARAMS: Partial<Record<RouteName, string>> = {
  'GET /api/pages/:id/versions': 'id',
  'POST /api/pages/:id/versions/:version/restore': 'id',
};

function parseRoute(name: RouteName): Route {
  const [method, pattern] = name.split(' ');
  const [path, condition] = pattern.split('?');
  const parts = path.split('/').filter((part) => part !== '').slice(1);
  const query = condition ? (condition.split('=') as [string, string]) : null;
  return { name, method, parts, exact: !LOOSE.has(parts[0]), query };
}

const ROUTES: Route[] = (Object.keys(LOCAL_ROUTES) as RouteName[]).map(parseRoute);

function matchParts(route: Route, parts: string[]): Record<string, string> | null {
  if (route.exact ? parts.length !== route.parts.length : parts.length < route.parts.length) return null;
  const params: Record<string, string> = {};
  for (let i = 0; i < route.parts.length; i++) {
    const pattern = route.parts[i];
    const part = parts[i];
    if (!pattern.startsWith(':')) {
      if (part !== pattern) return null;
      continue;
    }
    params[pattern.slice(1)] = part;
  }
  const uuid = UUID_PARAMS[route.name];
  if (uuid !== undefined && !isUuid(params[uuid])) return null;
  return params;
}

/**
 * Answers one request of the local vocabulary: the path (up to "?") split at "/" without empty
 * parts must start with `api`, and the first route whose method, parts and query condition
 * match answers; anything else fails with 404 "Bulunamadı.".
 */
export async function routeRequest(backend: LocalBackend, method: string, path: string, body?: unknown, form?: FormData): Promise<unknown> {
  const mark = path.indexOf('?');
  const query = new URLSearchParams(mark < 0 ? '' : path.slice(mark + 1));
  const parts = (mark < 0 ? path : path.slice(0, mark)).split('/').filter((part) => part !== '');
  if (parts[0] !== 'api') throw routeNotFound();
  const rest = parts.slice(1);
  for (const route of ROUTES) {
    if (route.method !== method) continue;
    const params = matchParts(route, rest);
    if (!params || (route.query && query.get(route.query[0]) !== route.query[1])) continue;
    const run = LOCAL_ROUTES[route.name] as RouteRun<RouteName>;
    return run(backend, { params, query, body: fieldsOf(body), form });
  }
  throw routeNotFound();
}
