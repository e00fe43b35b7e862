import type { HttpAnswer, HttpRequest, HttpSend } from './httpTypes';

/** {@link HttpSend} over the page's own `fetch` (no cookies, no cache). */
export function fetchRequest(fetchImpl: typeof fetch = (input, init) => fetch(input, init)): HttpSend {
  return async (request: HttpRequest): Promise<HttpAnswer> => {
    const response = await fetchImpl(request.url, {
      method: request.method ?? 'GET',
      headers: request.headers ?? {},
      body: request.body as BodyInit | undefined,
      credentials: 'omit',
      cache: 'no-store',
    });
    const headers: Record<string, string> = {};
    response.headers.forEach((value, name) => {
      headers[name.toLowerCase()] = value;
    });
    return { status: response.status, headers, body: new Uint8Array(await response.arrayBuffer()) };
  };
}
