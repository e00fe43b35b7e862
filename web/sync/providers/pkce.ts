import { bytesToBase64 } from '../../storage/base64';

/** Unpadded base64url (RFC 4648 §5) of the bytes. */
export function base64Url(bytes: Uint8Array): string {
  return bytesToBase64(bytes).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

/** `count` bytes from the cryptographic random source, in unpadded base64url. */
export function randomBase64Url(count: number): string {
  return base64Url(crypto.getRandomValues(new Uint8Array(count)));
}

/** The S256 code challenge of a verifier (RFC 7636 §4.2). */
export async function codeChallenge(verifier: string): Promise<string> {
  const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(verifier));
  return base64Url(new Uint8Array(digest));
}

/** The secrets of one sign-in: a 43-character verifier, its challenge and a 22-character state. */
export interface SignInSecrets {
  verifier: string;
  challenge: string;
  state: string;
}

export async function createSignInSecrets(): Promise<SignInSecrets> {
  const verifier = randomBase64Url(32);
  return { verifier, challenge: await codeChallenge(verifier), state: randomBase64Url(16) };
}
