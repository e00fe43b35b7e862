import { OversizeError } from '../SyncError';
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
    const body = request.limit === undefined ? new Uint8Array(await response.arrayBuffer()) : await limitedBody(response, request.limit);
    return { status: response.status, headers, body };
  };
}

/**
 * The body read up to `limit` bytes; past it the transfer is cancelled and the exchange fails, so
 * a server that sends more than it listed cannot fill the page's memory.
 */
async function limitedBody(response: Response, limit: number): Promise<Uint8Array> {
  const declared = Number(response.headers.get('content-length') ?? NaN);
  if (declared > limit) {
    await response.body?.cancel().catch(() => undefined);
    throw new OversizeError();
  }
  if (!response.body) return new Uint8Array(0);
  const reader = response.body.getReader();
  const chunks: Uint8Array[] = [];
  let total = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    total += value.length;
    if (total > limit) {
      await reader.cancel().catch(() => undefined);
      throw new OversizeError();
    }
    chunks.push(value);
  }
  const body = new Uint8Array(total);
  let offset = 0;
  for (const chunk of chunks) {
    body.set(chunk, offset);
    offset += chunk.length;
  }
  return body;
}
