/**
 * A data failure as the application shows it: an HTTP-like `status` (0 when the data could not be
 * reached at all), a short ASCII Turkish `code` ("bulunamadi", "kilitli", …) and the Turkish
 * `message` meant for the user.
 */
export class ApiError extends Error {
  readonly status: number;
  readonly code: string;

  constructor(status: number, code: string, message: string) {
    super(message);
    this.name = 'ApiError';
    this.status = status;
    this.code = code;
  }
}
