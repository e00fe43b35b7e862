import { ApiError } from './ApiError';
import type { LocalBackend } from './LocalBackend';
import { LOCAL_ROUTES, type Route } from './localRoutes';
import { fieldsOf } from './treeInput';
import { isUuid } from './uuid';

/** What every request that matches no route answers. */
export function routeNotFound(): ApiError {
  return new ApiError(404, 'bulunamadi', 'Bulunamadı.');
}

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
    const [name, kind] = pattern.slice(1).split(':');
    if (kind === 'uuid' && !isUuid(part)) return null;
    params[name] = part;
  }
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
  for (const route of LOCAL_ROUTES) {
    if (route.method !== method) continue;
    const params = matchParts(route, rest);
    if (!params || (route.when && !route.when(query))) continue;
    return route.run(backend, { params, query, body: fieldsOf(body), form });
  }
  throw routeNotFound();
}
