import { base64ToBytes, bytesToBase64 } from './base64';
import type { LockRecord, SealedBox } from './lockBookkeeping';
import { exportPublicKey, generateLockPair, importPrivateKey, passwordKey, randomBytes, recoveryKey, SALT_BYTES, unwrap, wrap } from './lockCrypto';
import { formatRecoveryKey, parseRecoveryKey, RECOVERY_SECRET_BYTES } from './recoveryKey';

/** PBKDF2 iterations of new password boxes unless the service is told otherwise. */
export const DEFAULT_LOCK_ITERATIONS = 600_000;
/** Stored iteration counts outside this range never open: a huge one would hang the app. */
export const MIN_ITERATIONS = 1;
export const MAX_ITERATIONS = 20_000_000;

/** A lock just made: its record, the recovery key to show once, and the private key for use. */
export interface NewLock {
  record: LockRecord;
  recoveryKey: string;
  key: CryptoKey;
}

/** Whether a stored iteration count may be used. */
export function validIterations(iter: unknown): iter is number {
  return typeof iter === 'number' && Number.isInteger(iter) && iter >= MIN_ITERATIONS && iter <= MAX_ITERATIONS;
}

async function passwordBox(password: string, iterations: number, privateKey: Uint8Array, lockId: string): Promise<LockRecord['pw']> {
  const salt = randomBytes(SALT_BYTES);
  const box = await wrap(await passwordKey(password, salt, iterations), salt, privateKey, lockId);
  return { ...box, iter: iterations };
}

/**
 * Makes a lock: a P-256 key pair whose private key (PKCS#8) is stored wrapped under the password
 * and under a new recovery secret, with the lock id as additional data of both. The exported
 * private key bytes are zeroed once the key is imported for use.
 */
export async function createLock(password: string, iterations: number): Promise<NewLock> {
  const pair = await generateLockPair();
  const privateKey = new Uint8Array(await crypto.subtle.exportKey('pkcs8', pair.privateKey));
  const pub = await exportPublicKey(pair.publicKey);
  const id = crypto.randomUUID();
  const secret = randomBytes(RECOVERY_SECRET_BYTES);
  try {
    const pw = await passwordBox(password, iterations, privateKey, id);
    const recSalt = randomBytes(SALT_BYTES);
    const rec = await wrap(await recoveryKey(secret, recSalt), recSalt, privateKey, id);
    const record: LockRecord = { id, pub: bytesToBase64(pub), pw, rec, createdAt: new Date().toISOString() };
    const text = formatRecoveryKey(secret);
    return { record, recoveryKey: text, key: await importPrivateKey(privateKey) };
  } finally {
    privateKey.fill(0);
    secret.fill(0);
  }
}

function saltOf(box: SealedBox): Uint8Array | null {
  try {
    return base64ToBytes(box.salt);
  } catch {
    return null;
  }
}

/**
 * The private key (PKCS#8) of a lock opened with its password, or null when the password is
 * wrong, the box is malformed or its iteration count is out of range. The caller zeroes it.
 */
export async function openWithPassword(record: LockRecord, password: string): Promise<Uint8Array | null> {
  const salt = saltOf(record.pw);
  if (!salt || !validIterations(record.pw.iter)) return null;
  return unwrap(await passwordKey(password, salt, record.pw.iter), record.pw, record.id);
}

/** The private key (PKCS#8) of a lock opened with a recovery key as typed, or null. The caller zeroes it. */
export async function openWithRecoveryKey(record: LockRecord, typed: string): Promise<Uint8Array | null> {
  const secret = parseRecoveryKey(typed);
  const salt = saltOf(record.rec);
  if (!secret || !salt) return null;
  try {
    return await unwrap(await recoveryKey(secret, salt), record.rec, record.id);
  } finally {
    secret.fill(0);
  }
}

/** A new password box for the private key: fresh salt, the given iterations; the recovery box stays as it is. */
export function rewrapPassword(record: LockRecord, password: string, iterations: number, privateKey: Uint8Array): Promise<LockRecord['pw']> {
  return passwordBox(password, iterations, privateKey, record.id);
}
