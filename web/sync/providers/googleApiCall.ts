import type { ProviderAuth } from '../CloudProvider';
import { SyncError } from '../SyncError';
import { GOOGLE_EXPIRED } from './googleAuth';
import { textBody, type HttpAnswer, type HttpRequest, type HttpSend } from './httpTypes';

/**
 * One Drive API request with the bearer token. A 401 is repeated once with a forcibly refreshed
 * token; a second 401 means the grant is gone (auth). Any other failure status is a `SyncError`,
 * except `alsoAccepted`, which answers like a success (a file already gone, for a deletion).
 */
export async function googleApiCall(send: HttpSend, auth: ProviderAuth, request: HttpRequest, alsoAccepted?: number): Promise<HttpAnswer> {
  for (let attempt = 0; ; attempt++) {
    const token = await auth.token(attempt > 0);
    let answer: HttpAnswer;
    try {
      answer = await send({ ...request, headers: { ...request.headers, Authorization: `Bearer ${token}` } });
    } catch (error) {
      if (error instanceof SyncError) throw error;
      throw new SyncError("Google Drive'a ulaşılamıyor. İnternet bağlantını denetle.", 'retry');
    }
    if ((answer.status >= 200 && answer.status < 300) || answer.status === alsoAccepted) return answer;
    if (answer.status === 401) {
      if (attempt === 0) continue;
      throw new SyncError(GOOGLE_EXPIRED, 'auth');
    }
    if (answer.status === 403 && /storagequotaexceeded/i.test(textBody(answer))) {
      throw new SyncError('Google Drive alanın dolu.', 'fatal');
    }
    throw new SyncError(`Google Drive isteği tamamlanamadı (${answer.status}).`, 'retry');
  }
}
