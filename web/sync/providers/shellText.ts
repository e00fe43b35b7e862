/** The text a shell command rejected with, or `fallback` when the rejection carries none. */
export function shellText(reason: unknown, fallback: string): string {
  return typeof reason === 'string' && reason !== '' ? reason : fallback;
}
