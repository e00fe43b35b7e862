import { ApiError } from '../ApiError';

/** The status, code and message an action fails with; a failure that is not an `ApiError` is rethrown, success fails the test. */
export async function rejection(action: Promise<unknown>): Promise<[number, string, string]> {
  try {
    await action;
  } catch (error) {
    if (!(error instanceof ApiError)) throw error;
    return [error.status, error.code, error.message];
  }
  throw new Error('the action succeeded');
}

/** The shared answer to malformed input. */
export const BAD_INPUT: [number, string, string] = [400, 'gecersiz_istek', 'Gönderilen bilgi eksik ya da hatalı.'];
/** The open-check's answer. */
export const LOCKED: [number, string, string] = [423, 'kilitli', 'Bu bölüm kilitli; önce kilidini aç.'];
/** "<thing> bulunamadı." */
export const notFound = (thing: string): [number, string, string] => [404, 'bulunamadi', `${thing} bulunamadı.`];
