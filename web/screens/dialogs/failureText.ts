import { ApiError } from '../../storage/ApiError';
import { errorText } from '../../storage/errorText';

/**
 * The text shown for a failure of a data request or a shell command. Shell commands fail with
 * plain `Error`s that carry their own Turkish text ("Klasör açılamadı."), which `errorText` alone
 * would hide; programming errors (TypeError and kin) still read "Beklenmeyen bir hata oldu.".
 */
export function failureText(error: unknown): string {
  if (error instanceof ApiError) return error.message;
  if (error instanceof Error && Object.getPrototypeOf(error) === Error.prototype && error.message !== '') return error.message;
  return errorText(error);
}
