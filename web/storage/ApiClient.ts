import type { ApiAnswer, ApiBody, ApiMethod, ApiPath } from './apiRoutes';
import { localService, request } from './request';

/** Name under which an image without a file name of its own (a pasted one) is sent. */
export const DEFAULT_IMAGE_NAME = 'resim.png';

/** The body argument of a route: optional when the route takes none. */
type BodyArgs<M extends ApiMethod, P extends string, B> = undefined extends ApiBody<M, P> ? [body?: B] : void extends ApiBody<M, P> ? [body?: B] : [body: B];

/**
 * The data interface the screens and actions use: requests of the `/api/` vocabulary, typed by
 * the route table, so only paths some route serves and bodies it takes pass the type check.
 */
export interface ApiClient {
  get<P extends ApiPath<'GET'>>(path: P): Promise<ApiAnswer<'GET', P>>;
  /** POST with the body, an empty object when omitted. */
  post<P extends ApiPath<'POST'>, B extends ApiBody<'POST', P> = ApiBody<'POST', P>>(path: P, ...body: BodyArgs<'POST', P, B>): Promise<ApiAnswer<'POST', P, B>>;
  patch<P extends ApiPath<'PATCH'>, B extends ApiBody<'PATCH', P>>(path: P, body: B): Promise<ApiAnswer<'PATCH', P, B>>;
  /** DELETE, with a body when the request needs one. */
  del<P extends ApiPath<'DELETE'>, B extends ApiBody<'DELETE', P> = ApiBody<'DELETE', P>>(path: P, ...body: BodyArgs<'DELETE', P, B>): Promise<ApiAnswer<'DELETE', P, B>>;
  /** Uploads an image for a page (when given) as the form field `file`; answers its id and URL. */
  uploadImage(file: Blob, pageId?: string | null): Promise<{ id: string; url: string }>;
  /** An image's bytes, or null. */
  fileBytes(imageId: string): Promise<Uint8Array | null>;
}

/**
 * The request client over the local notes service. It adds no handling of its own: answers are
 * the router's, failures arrive as they were raised (`ApiError`s for data failures).
 */
export const api: ApiClient = {
  get: (path) => request('GET', path) as never,
  post: (path, ...body) => request('POST', path, body.length > 0 ? body[0] : {}) as never,
  patch: (path, body) => request('PATCH', path, body) as never,
  del: (path, ...body) => request('DELETE', path, body[0]) as never,
  async uploadImage(file, pageId) {
    const form = new FormData();
    const name = file instanceof File && file.name !== '' ? file.name : DEFAULT_IMAGE_NAME;
    form.append('file', file, name);
    const query = pageId ? `?pageId=${encodeURIComponent(pageId)}` : '';
    return (await request('POST', `/api/files${query}`, undefined, form)) as { id: string; url: string };
  },
  async fileBytes(imageId) {
    return (await localService()).fileBytes(imageId);
  },
};
