import { ApiError } from './ApiError';

/** What the user is shown for any failure that is not a data failure. */
export const UNEXPECTED_ERROR = 'Beklenmeyen bir hata oldu.';

/** The message of an {@link ApiError}; for anything else, "Beklenmeyen bir hata oldu.". */
export function errorText(error: unknown): string {
  return error instanceof ApiError ? error.message : UNEXPECTED_ERROR;
}
