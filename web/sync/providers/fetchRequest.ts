import type { HttpAnswer, HttpRequest, HttpSend } from './httpTypes';

/** How long one direct exchange may take, body included; the same bound the shell's relay keeps. */
export const DIRECT_TIMEOUT_MS = 120_000;

/**
 * {@link HttpSend} over the page's own `fetch` (no cookies, no cache). An exchange that takes
 * longer than `timeoutMs` fails like one that could not be sent, so a silent server cannot hold a
 * sync pass forever.
 */
export function fetchRequest(timeoutMs = DIRECT_TIMEOUT_MS, fetchImpl: typeof fetch = (input, init) => fetch(input, init)): HttpSend {
  return async (request: HttpRequest): Promise<HttpAnswer> => {
    const response = await fetchImpl(request.url, {
      method: request.method ?? 'GET',
      headers: request.headers ?? {},
      body: request.body as BodyInit | undefined,
      credentials: 'omit',
      cache: 'no-store',
      signal: AbortSignal.timeout(timeoutMs),
    });
    const headers: Record<string, string> = {};
    response.headers.forEach((value, name) => {
      headers[name.toLowerCase()] = value;
    });
    return { status: response.status, headers, body: new Uint8Array(await response.arrayBuffer()) };
  };
}
