import { ApiError } from './ApiError';

/** What the "not found" message names. */
export type TreeThing = 'Defter' | 'Bölüm' | 'Sayfa' | 'Üst sayfa' | 'Kilit';

/** Message of malformed input. */
export const BAD_REQUEST_MESSAGE = 'Gönderilen bilgi eksik ya da hatalı.';
/** Message of any change that touches a section whose lock is closed. */
export const LOCKED_SECTION_MESSAGE = 'Bu bölüm kilitli; önce kilidini aç.';

/** 404 "bulunamadi": "<thing> bulunamadı." */
export function notFound(thing: TreeThing): ApiError {
  return new ApiError(404, 'bulunamadi', `${thing} bulunamadı.`);
}

/** 400 "gecersiz_istek", with the shared message unless another is given. */
export function badRequest(message = BAD_REQUEST_MESSAGE): ApiError {
  return new ApiError(400, 'gecersiz_istek', message);
}

/** 400 "gecersiz_tasima": a move the tree's shape does not allow. */
export function badMove(message: string): ApiError {
  return new ApiError(400, 'gecersiz_tasima', message);
}

/** 423 "kilitli", with the open-check's message unless another is given. */
export function lockedError(message = LOCKED_SECTION_MESSAGE): ApiError {
  return new ApiError(423, 'kilitli', message);
}

/** 409 "cakisma": a supplied id is taken. */
export function idTaken(message = 'Bu kimlikle bir kayıt zaten var.'): ApiError {
  return new ApiError(409, 'cakisma', message);
}

/** The tree's own file on this device exists but does not read: its saves wait, as they would replace it. */
export function unreadTreeFileError(reason: Error): ApiError {
  return new ApiError(423, 'okunamadi', `Defter listesinin bu cihazdaki dosyası okunamadığı için değişiklikler kaydedilmiyor: ${reason.message}`);
}
