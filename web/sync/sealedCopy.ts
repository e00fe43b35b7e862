import { LOCKED } from '../storage/FileCodec';
import { decodeFrame, frameLock } from '../storage/frame';
import { MIN_SEALED_BOX, SEALED_BOX_VERSION } from '../storage/lockCrypto';
import { headerLock, sealedPayloadBox } from '../storage/LockKeyring';
import type { SyncKeyring } from './mergeDocFiles';

/**
 * Whether a frame file handed over by the drive may stand for a file here: a plain frame, or a
 * sealed one whose lock the tree records and whose payload is a well-formed sealed box (and,
 * when this device holds the lock's key, one that opens). A header that merely names a lock,
 * with anything for a body, must not replace a readable file: whoever wrote it needs no key.
 */
export async function trustworthyCopy(bytes: Uint8Array, locks: ReadonlySet<string>, keyring: SyncKeyring): Promise<boolean> {
  const frame = decodeFrame(bytes);
  if (!frame) return false;
  const lock = headerLock(frame.meta);
  if (lock === null) return true;
  if (!locks.has(lock.toLowerCase())) return false;
  const box = sealedPayloadBox(frame.data);
  if (!box || box.length < MIN_SEALED_BOX || box[0] !== SEALED_BOX_VERSION) return false;
  if (!keyring.isOpen(lock)) return true;
  const opened = await keyring.openFile(bytes).catch(() => null);
  return opened !== null && opened !== LOCKED;
}

/** The lock id a file is sealed with, or "" for plain content and bytes that are no frame. */
export function lockText(bytes: Uint8Array): string {
  const lock = frameLock(bytes);
  return typeof lock === 'string' ? lock : '';
}
