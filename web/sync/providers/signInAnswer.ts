import { SyncError } from '../SyncError';

/** A provider's texts for a redirect answer that carries no usable code. */
export interface SignInAnswerTexts {
  /** The user refused ("access_denied"). */
  denied: string;
  /** Another `error` value. */
  refused: (error: string) => string;
  /** The `state` differs from the one sent. */
  mismatch: string;
  /** No `code`. */
  noCode: string;
}

/**
 * The authorisation code of a redirect answer, after checking `state` and then `error`; failures
 * are fatal. The state comes first: an answer without it may come from any local program, and
 * its `error` is not the provider's word.
 */
export function codeFromAnswer(params: URLSearchParams, state: string, texts: SignInAnswerTexts): string {
  if (params.get('state') !== state) throw new SyncError(texts.mismatch, 'fatal');
  const error = params.get('error');
  if (error !== null) throw new SyncError(error === 'access_denied' ? texts.denied : texts.refused(error), 'fatal');
  const code = params.get('code');
  if (!code) throw new SyncError(texts.noCode, 'fatal');
  return code;
}
