import type { ProviderAuth } from '../CloudProvider';
import { SyncError } from '../SyncError';
import { jsonBody, textOf, type HttpAnswer, type HttpSend } from './httpTypes';

/** One Dropbox API v2 call (always POST). */
export interface DropboxCall {
  url: string;
  headers?: Record<string, string>;
  body?: string | Uint8Array;
  /** A 409 whose `error_summary` starts with this counts as success. */
  acceptedConflict?: string;
}

/**
 * Sends a call through the relay with the bearer token. A 401 is repeated once with a forcibly
 * refreshed token; every other failure becomes a `SyncError` of the kind that says what to do.
 */
export async function dropboxApiCall(send: HttpSend, auth: ProviderAuth, call: DropboxCall): Promise<HttpAnswer> {
  for (let attempt = 0; ; attempt++) {
    const token = await auth.token(attempt > 0);
    const answer = await send({
      method: 'POST',
      url: call.url,
      headers: { ...call.headers, Authorization: `Bearer ${token}` },
      body: call.body,
    });
    if (answer.status === 200) return answer;
    if (answer.status === 401) {
      if (attempt === 0) continue;
      throw new SyncError('Dropbox bağlantısı reddedildi; yeniden bağlanmak gerekiyor.', 'auth');
    }
    if (answer.status === 429 || answer.status >= 500) {
      throw new SyncError(`Dropbox şu anda yanıt vermiyor (${answer.status}).`, 'retry');
    }
    const summary = textOf(jsonBody(answer).error_summary);
    if (answer.status === 409 && call.acceptedConflict && summary.startsWith(call.acceptedConflict)) return answer;
    if (summary.includes('insufficient_space')) throw new SyncError("Dropbox'ta yer kalmadı.", 'fatal');
    const detail = summary ? ` ${summary.slice(0, 60)}` : '';
    throw new SyncError(`Dropbox isteği reddetti (${answer.status}${detail}).`, 'fatal');
  }
}
