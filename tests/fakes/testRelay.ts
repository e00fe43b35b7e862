/**
 * The shell's network relay as the page meets it, for tests: performs the request with node's
 * fetch and answers the same frame the shell builds (16-bit big-endian status, 32-bit big-endian
 * length of a compact JSON object holding `content-type` and `retry-after` when present, then
 * the body). Its rejections use the shell's texts.
 */
export interface RelayOptions {
  /** Overall time-out of one exchange, in ms (the shell's is two minutes; tests use less). */
  timeoutMs?: number;
}

const METHODS = new Set(['GET', 'PUT', 'POST', 'DELETE']);

/** The relay's answer frame. */
export function encodeRelayFrame(status: number, headers: Record<string, string>, body: Uint8Array): Uint8Array {
  const headerBytes = new TextEncoder().encode(JSON.stringify(headers));
  const frame = new Uint8Array(6 + headerBytes.length + body.length);
  const view = new DataView(frame.buffer);
  view.setUint16(0, status);
  view.setUint32(2, headerBytes.length);
  frame.set(headerBytes, 6);
  frame.set(body, 6 + headerBytes.length);
  return frame;
}

/** One `ag_istek` call: `body` is the raw body, `headers` the call's request headers. */
export async function relayCall(body: Uint8Array, headers: Record<string, string>, options: RelayOptions = {}): Promise<Uint8Array> {
  const method = (headers.yontem ?? 'GET').toUpperCase();
  if (!METHODS.has(method)) throw 'Bu istek türü desteklenmiyor.';
  if (!headers.adres) throw 'Adres belirtilmedi.';
  let url: URL;
  try {
    url = new URL(headers.adres);
  } catch {
    throw 'Adres anlaşılamadı.';
  }
  if (url.protocol !== 'http:' || !['127.0.0.1', 'localhost', '[::1]'].includes(url.hostname)) {
    throw 'Bu adrese istek gönderilemez.';
  }
  let requestHeaders: Record<string, string> = {};
  if (headers.basliklar !== undefined) {
    try {
      const parsed = JSON.parse(headers.basliklar) as unknown;
      if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) throw new Error();
      if (!Object.values(parsed).every((value) => typeof value === 'string')) throw new Error();
      requestHeaders = parsed as Record<string, string>;
    } catch {
      throw 'Başlıklar anlaşılamadı.';
    }
  }
  let response: Response;
  let answerBody: Uint8Array;
  try {
    response = await fetch(url, {
      method,
      headers: requestHeaders,
      body: body.length > 0 || method === 'PUT' || method === 'POST' ? (body as BodyInit) : undefined,
      signal: AbortSignal.timeout(options.timeoutMs ?? 120_000),
    });
    answerBody = new Uint8Array(await response.arrayBuffer());
  } catch (error) {
    throw `Sunucuya ulaşılamıyor: ${error instanceof Error ? error.message : String(error)}`;
  }
  const kept: Record<string, string> = {};
  for (const name of ['content-type', 'retry-after']) {
    const value = response.headers.get(name);
    if (value !== null) kept[name] = value;
  }
  return encodeRelayFrame(response.status, kept, answerBody);
}
