/** Characters of a recovery key, 5 bits each: digits and letters without I, L, O and U. */
export const RECOVERY_ALPHABET = '0123456789ABCDEFGHJKMNPQRSTVWXYZ';

/** Bytes of a recovery secret: 160 bits, exactly 32 characters. */
export const RECOVERY_SECRET_BYTES = 20;

const KEY_LENGTH = 32;
const GROUP = 4;

/**
 * The recovery key of a secret: its bits, most significant first, 5 to a character, in 8 groups
 * of 4 joined by "-" (`XXXX-XXXX-XXXX-XXXX-XXXX-XXXX-XXXX-XXXX`).
 */
export function formatRecoveryKey(secret: Uint8Array): string {
  if (secret.length !== RECOVERY_SECRET_BYTES) throw new RangeError(`recovery secret must be ${RECOVERY_SECRET_BYTES} bytes`);
  let text = '';
  let buffer = 0;
  let bits = 0;
  for (const byte of secret) {
    buffer = (buffer << 8) | byte;
    bits += 8;
    while (bits >= 5) {
      bits -= 5;
      text += RECOVERY_ALPHABET[(buffer >> bits) & 31];
    }
    buffer &= (1 << bits) - 1;
  }
  const groups: string[] = [];
  for (let i = 0; i < text.length; i += GROUP) groups.push(text.slice(i, i + GROUP));
  return groups.join('-');
}

/**
 * The secret of a recovery key as a person may type it: case, separators and any other
 * non-alphanumeric characters do not matter, O reads as 0 and I and L as 1. Null unless exactly
 * 32 characters of the alphabet remain (a U, for instance, is never part of a key).
 */
export function parseRecoveryKey(typed: string): Uint8Array | null {
  const text = typed
    .toUpperCase()
    .replace(/[^A-Z0-9]/g, '')
    .replace(/O/g, '0')
    .replace(/[IL]/g, '1');
  if (text.length !== KEY_LENGTH) return null;
  const secret = new Uint8Array(RECOVERY_SECRET_BYTES);
  let buffer = 0;
  let bits = 0;
  let at = 0;
  for (const char of text) {
    const value = RECOVERY_ALPHABET.indexOf(char);
    if (value < 0) return null;
    buffer = (buffer << 5) | value;
    bits += 5;
    if (bits >= 8) {
      bits -= 8;
      secret[at++] = (buffer >> bits) & 0xff;
      buffer &= (1 << bits) - 1;
    }
  }
  return secret;
}
