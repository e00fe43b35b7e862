import { base64ToBytes, bytesToBase64 } from './base64';
import type { SealedBox } from './lockBookkeeping';

/**
 * The primitives of section locks, all on Web Crypto: keys from passwords (PBKDF2) and recovery
 * secrets (HKDF), AES-GCM wrapping of a lock's private key, and the sealed box that any device
 * can make with a lock's public key alone (ECDH P-256 with an ephemeral key, HKDF, AES-GCM).
 * Everything that fails to decrypt answers null; nothing here throws for bad input.
 */

/** Info of the key derived from a recovery secret. */
export const RECOVERY_INFO = 'velinto-kurtarma-v1';
/** Info of the content key of a sealed box. */
export const CONTENT_INFO = 'velinto-muhur-v1';
/** First byte of every sealed box. */
export const SEALED_BOX_VERSION = 0x01;
/** Raw uncompressed P-256 public key: 0x04, X, Y. */
export const PUBLIC_KEY_BYTES = 65;
/** AES-GCM IV length of wrapped keys and sealed boxes. */
export const IV_BYTES = 12;
/** Salt length of password and recovery boxes. */
export const SALT_BYTES = 16;
const TAG_BYTES = 16;
/** The shortest sealed box: version, ephemeral key, IV and the tag of an empty plaintext. */
export const MIN_SEALED_BOX = 1 + PUBLIC_KEY_BYTES + IV_BYTES + TAG_BYTES;

const ECDH = { name: 'ECDH', namedCurve: 'P-256' } as const;
const AES_GCM = { name: 'AES-GCM', length: 256 } as const;
const encoder = new TextEncoder();

/** Web Crypto's typings want buffers backed by a plain ArrayBuffer; ours always are. */
function buf(bytes: Uint8Array): Uint8Array<ArrayBuffer> {
  return bytes as Uint8Array<ArrayBuffer>;
}

/** Cryptographically random bytes. */
export function randomBytes(length: number): Uint8Array {
  return crypto.getRandomValues(new Uint8Array(length));
}

/** AES-GCM key from a password: PBKDF2-HMAC-SHA-256 over the UTF-8 of its NFKC form. */
export async function passwordKey(password: string, salt: Uint8Array, iterations: number): Promise<CryptoKey> {
  const material = encoder.encode(password.normalize('NFKC'));
  const base = await crypto.subtle.importKey('raw', material, 'PBKDF2', false, ['deriveKey']);
  material.fill(0);
  return crypto.subtle.deriveKey({ name: 'PBKDF2', hash: 'SHA-256', salt: buf(salt), iterations }, base, AES_GCM, false, ['encrypt', 'decrypt']);
}

/** AES-GCM key from a recovery secret: HKDF-SHA-256 with the recovery info. */
export async function recoveryKey(secret: Uint8Array, salt: Uint8Array): Promise<CryptoKey> {
  const base = await crypto.subtle.importKey('raw', buf(secret), 'HKDF', false, ['deriveKey']);
  return crypto.subtle.deriveKey({ name: 'HKDF', hash: 'SHA-256', salt: buf(salt), info: encoder.encode(RECOVERY_INFO) }, base, AES_GCM, false, ['encrypt', 'decrypt']);
}

/** Encrypts `plaintext` under `key` with a fresh IV (unless one is given) and the lock id as additional data. */
export async function wrap(key: CryptoKey, salt: Uint8Array, plaintext: Uint8Array, lockId: string, iv = randomBytes(IV_BYTES)): Promise<SealedBox> {
  const ct = await crypto.subtle.encrypt({ name: 'AES-GCM', iv: buf(iv), additionalData: encoder.encode(lockId) }, key, buf(plaintext));
  return { salt: bytesToBase64(salt), iv: bytesToBase64(iv), ct: bytesToBase64(new Uint8Array(ct)) };
}

/** The plaintext of a wrapped key, or null when the box is malformed or does not decrypt. */
export async function unwrap(key: CryptoKey, box: SealedBox, lockId: string): Promise<Uint8Array | null> {
  try {
    const iv = base64ToBytes(box.iv);
    if (iv.length !== IV_BYTES) return null;
    const plain = await crypto.subtle.decrypt({ name: 'AES-GCM', iv: buf(iv), additionalData: encoder.encode(lockId) }, key, buf(base64ToBytes(box.ct)));
    return new Uint8Array(plain);
  } catch {
    return null;
  }
}

/** A new extractable P-256 key pair for a lock. */
export function generateLockPair(): Promise<CryptoKeyPair> {
  return crypto.subtle.generateKey(ECDH, true, ['deriveBits']) as Promise<CryptoKeyPair>;
}

/**
 * Imports a P-256 private key (PKCS#8) for key agreement, not extractable, and zeroes the bytes
 * it came from whether or not the import succeeded.
 */
export async function importPrivateKey(pkcs8: Uint8Array): Promise<CryptoKey> {
  try {
    return await crypto.subtle.importKey('pkcs8', buf(pkcs8), ECDH, false, ['deriveBits']);
  } finally {
    pkcs8.fill(0);
  }
}

/** Imports a raw uncompressed P-256 public key. */
export function importPublicKey(raw: Uint8Array): Promise<CryptoKey> {
  return crypto.subtle.importKey('raw', buf(raw), ECDH, true, []);
}

/** The raw form of a public key. */
export async function exportPublicKey(key: CryptoKey): Promise<Uint8Array> {
  return new Uint8Array(await crypto.subtle.exportKey('raw', key));
}

/**
 * The AES-GCM key of one sealed box: ECDH between one side's private key and the other side's
 * public key, then HKDF over the shared secret with the ephemeral and the lock's public keys
 * (130 bytes) as salt.
 */
export async function contentKey(own: CryptoKey, peer: CryptoKey, ephemeralRaw: Uint8Array, lockRaw: Uint8Array): Promise<CryptoKey> {
  const shared = new Uint8Array(await crypto.subtle.deriveBits({ name: 'ECDH', public: peer }, own, 256));
  const base = await crypto.subtle.importKey('raw', shared, 'HKDF', false, ['deriveKey']);
  shared.fill(0);
  const salt = new Uint8Array(2 * PUBLIC_KEY_BYTES);
  salt.set(ephemeralRaw, 0);
  salt.set(lockRaw, PUBLIC_KEY_BYTES);
  return crypto.subtle.deriveKey({ name: 'HKDF', hash: 'SHA-256', salt, info: encoder.encode(CONTENT_INFO) }, base, AES_GCM, false, ['encrypt', 'decrypt']);
}

/** The sealed box of `bytes` for a lock: 0x01, a new ephemeral public key, a new IV, then ciphertext and tag. */
export async function seal(lockPublic: CryptoKey, lockRaw: Uint8Array, bytes: Uint8Array): Promise<Uint8Array> {
  const ephemeral = (await crypto.subtle.generateKey(ECDH, false, ['deriveBits'])) as CryptoKeyPair;
  return sealWith(ephemeral, randomBytes(IV_BYTES), lockPublic, lockRaw, bytes);
}

/** The sealed box of `bytes` made with the given ephemeral key pair and IV (each must be used once only). */
export async function sealWith(ephemeral: CryptoKeyPair, iv: Uint8Array, lockPublic: CryptoKey, lockRaw: Uint8Array, bytes: Uint8Array): Promise<Uint8Array> {
  const ephemeralRaw = await exportPublicKey(ephemeral.publicKey);
  const key = await contentKey(ephemeral.privateKey, lockPublic, ephemeralRaw, lockRaw);
  const ct = new Uint8Array(await crypto.subtle.encrypt({ name: 'AES-GCM', iv: buf(iv) }, key, buf(bytes)));
  const box = new Uint8Array(1 + PUBLIC_KEY_BYTES + IV_BYTES + ct.length);
  box[0] = SEALED_BOX_VERSION;
  box.set(ephemeralRaw, 1);
  box.set(iv, 1 + PUBLIC_KEY_BYTES);
  box.set(ct, 1 + PUBLIC_KEY_BYTES + IV_BYTES);
  return box;
}

/** The plaintext of a sealed box, or null when it is too short, of another version, or does not open. */
export async function open(lockPrivate: CryptoKey, lockRaw: Uint8Array, box: Uint8Array): Promise<Uint8Array | null> {
  if (box.length < MIN_SEALED_BOX || box[0] !== SEALED_BOX_VERSION) return null;
  try {
    const ephemeralRaw = box.slice(1, 1 + PUBLIC_KEY_BYTES);
    const ephemeral = await importPublicKey(ephemeralRaw);
    const key = await contentKey(lockPrivate, ephemeral, ephemeralRaw, lockRaw);
    const iv = box.subarray(1 + PUBLIC_KEY_BYTES, 1 + PUBLIC_KEY_BYTES + IV_BYTES);
    const plain = await crypto.subtle.decrypt({ name: 'AES-GCM', iv: buf(iv) }, key, buf(box.subarray(1 + PUBLIC_KEY_BYTES + IV_BYTES)));
    return new Uint8Array(plain);
  } catch {
    return null;
  }
}
