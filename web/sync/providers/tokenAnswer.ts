import { SyncError } from '../SyncError';
import { jsonBody, textOf, type HttpAnswer } from './httpTypes';
import type { IssuedToken } from './TokenAuth';

/** A provider's texts for a code exchange that gave no usable grant. */
export interface GrantTexts {
  /** Not 200 or no access token; `reason` is the answer's `error`, else its status. */
  incomplete: (reason: string) => string;
  noRefreshToken: string;
  /** A further check of the answer's body (fails with a `SyncError`). */
  check?: (body: Record<string, unknown>) => void;
}

/** The grant of a code-exchange answer; every failure is fatal. */
export function readGrant(answer: HttpAnswer, texts: GrantTexts): { refreshToken: string; token: IssuedToken } {
  const body = jsonBody(answer);
  const accessToken = textOf(body.access_token);
  if (answer.status !== 200 || accessToken === '') {
    throw new SyncError(texts.incomplete(textOf(body.error) || String(answer.status)), 'fatal');
  }
  texts.check?.(body);
  const refreshToken = textOf(body.refresh_token);
  if (refreshToken === '') throw new SyncError(texts.noRefreshToken, 'fatal');
  return { refreshToken, token: { accessToken, expiresIn: body.expires_in } };
}

/** A provider's texts for a refresh that gave no access token. */
export interface RefreshTexts {
  /** 400 or 401: the grant is gone (auth). */
  revoked: string;
  /** Any other status (retry). */
  unreachable: (status: number) => string;
}

/** The access token of a refresh answer. */
export function readRefresh(answer: HttpAnswer, texts: RefreshTexts): IssuedToken {
  const body = jsonBody(answer);
  const accessToken = textOf(body.access_token);
  if (answer.status === 200 && accessToken !== '') return { accessToken, expiresIn: body.expires_in };
  if (answer.status === 400 || answer.status === 401) throw new SyncError(texts.revoked, 'auth');
  throw new SyncError(texts.unreachable(answer.status), 'retry');
}
