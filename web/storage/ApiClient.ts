import { localService, request } from './request';

/** Name under which an image without a file name of its own (a pasted one) is sent. */
export const DEFAULT_IMAGE_NAME = 'resim.png';

/** The data interface the screens and actions use: requests of the `/api/` vocabulary. */
export interface ApiClient {
  get<T = unknown>(path: string): Promise<T>;
  /** POST with the body, an empty object when omitted. */
  post<T = unknown>(path: string, body?: unknown): Promise<T>;
  patch<T = unknown>(path: string, body: unknown): Promise<T>;
  /** DELETE, with a body when the request needs one. */
  del<T = unknown>(path: string, body?: unknown): Promise<T>;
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
  get: <T>(path: string) => request('GET', path) as Promise<T>,
  post: <T>(path: string, body: unknown = {}) => request('POST', path, body) as Promise<T>,
  patch: <T>(path: string, body: unknown) => request('PATCH', path, body) as Promise<T>,
  del: <T>(path: string, body?: unknown) => request('DELETE', path, body) as Promise<T>,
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
