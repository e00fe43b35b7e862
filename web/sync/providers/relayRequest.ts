import type { ShellInvoke } from '../../storage/shellInvoke';
import { SyncError } from '../SyncError';
import type { HttpAnswer, HttpRequest, HttpSend } from './httpTypes';
import { shellText } from './shellText';

const UNREADABLE = 'Sunucudan anlaşılır bir yanıt gelmedi.';
const UNREACHABLE = 'Sunucuya ulaşılamıyor. İnternet bağlantını denetle.';

/**
 * Reads the relay's answer: a 16-bit big-endian status, a 32-bit big-endian length n, n bytes of
 * a UTF-8 JSON object of response headers, then the body. Shorter than 6 bytes fails (retry);
 * header JSON that does not parse, or a length that runs past the end, gives no headers.
 */
export function decodeRelayAnswer(bytes: Uint8Array): HttpAnswer {
  if (bytes.length < 6) throw new SyncError(UNREADABLE, 'retry');
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const status = view.getUint16(0);
  const length = view.getUint32(2);
  const headerEnd = Math.min(bytes.length, 6 + length);
  return { status, headers: parseHeaders(bytes.subarray(6, headerEnd)), body: bytes.slice(headerEnd) };
}

function parseHeaders(bytes: Uint8Array): Record<string, string> {
  let value: unknown;
  try {
    value = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes));
  } catch {
    return {};
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return {};
  const headers: Record<string, string> = {};
  for (const [name, text] of Object.entries(value)) if (typeof text === 'string') headers[name.toLowerCase()] = text;
  return headers;
}

/** The bridge hands raw answers over as a buffer, a typed array or a plain array of numbers. */
function answerBytes(answer: unknown): Uint8Array {
  if (answer instanceof Uint8Array) return answer;
  if (answer instanceof ArrayBuffer) return new Uint8Array(answer);
  if (ArrayBuffer.isView(answer)) return new Uint8Array(answer.buffer, answer.byteOffset, answer.byteLength);
  if (Array.isArray(answer)) return Uint8Array.from(answer as number[]);
  return new Uint8Array(0);
}

/**
 * {@link HttpSend} through the shell's `ag_istek`: the body goes as raw bytes, method, address
 * and headers as the call's request headers. A rejected call fails with its text (retry).
 */
export function relayRequest(invoke: ShellInvoke): HttpSend {
  return async (request: HttpRequest): Promise<HttpAnswer> => {
    const body = typeof request.body === 'string' ? new TextEncoder().encode(request.body) : (request.body ?? new Uint8Array(0));
    let answer: unknown;
    try {
      answer = await invoke('ag_istek', body, {
        headers: {
          yontem: request.method ?? 'GET',
          adres: request.url,
          basliklar: JSON.stringify(request.headers ?? {}),
        },
      });
    } catch (reason) {
      throw new SyncError(shellText(reason, UNREACHABLE), 'retry');
    }
    return decodeRelayAnswer(answerBytes(answer));
  };
}
