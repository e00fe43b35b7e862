const MAGIC_LENGTH = 12;

function startsWith(bytes: Uint8Array, offset: number, expected: readonly number[]): boolean {
  return expected.every((byte, i) => bytes[offset + i] === byte);
}

const ascii = (text: string): number[] => [...text].map((char) => char.charCodeAt(0));

/**
 * The image type told by the file's first bytes (PNG, JPEG, GIF or WebP), or null for anything
 * else and for files shorter than 12 bytes. The name and declared type of an upload are never
 * trusted.
 */
export function imageTypeOf(bytes: Uint8Array): string | null {
  if (bytes.length < MAGIC_LENGTH) return null;
  if (startsWith(bytes, 0, [0x89, ...ascii('PNG')])) return 'image/png';
  if (startsWith(bytes, 0, [0xff, 0xd8, 0xff])) return 'image/jpeg';
  if (startsWith(bytes, 0, ascii('GIF8'))) return 'image/gif';
  if (startsWith(bytes, 0, ascii('RIFF')) && startsWith(bytes, 8, ascii('WEBP'))) return 'image/webp';
  return null;
}
