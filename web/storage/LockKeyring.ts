import { LOCKED } from './FileCodec';
import { SEALED_MARK } from './folderLayout';
import { decodeFrame, type DecodedFrame, type FrameHeader } from './frame';
import type { NewLock } from './lockKeys';
import { lockedError } from './treeErrors';
import type { TreeKeyring } from './TreeKeyring';

/** A file read through a key ring: its header and payload, and the lock it was sealed with (null when plain). */
export interface OpenedFile extends DecodedFrame {
  lock: string | null;
}

/**
 * Everything the notes service asks of the key ring that holds the keys of open locks: making
 * and opening locks, sealing and opening files and texts. A lock's key is held from its opening
 * until it is closed or the app reloads; nothing here stores anything.
 */
export interface LockKeyring extends TreeKeyring {
  /** Whether this key ring can make and open locks at all. */
  readonly canLock: boolean;
  /** Makes a new lock (not yet held or stored) with the password. */
  createLock(password: string, iterations: number): Promise<NewLock>;
  /** Holds the key of a lock. */
  adopt(lockId: string, key: CryptoKey): void;
  /** Opens the lock with its password and holds its key; false when that fails. */
  unlock(lockId: string, password: string): Promise<boolean>;
  /** The private key (PKCS#8) of the lock opened with its password, for re-wrapping or removal; the caller zeroes it. */
  privateKeyByPassword(lockId: string, password: string): Promise<Uint8Array | null>;
  /** The private key (PKCS#8) of the lock opened with a recovery key as typed; the caller zeroes it. */
  privateKeyByRecovery(lockId: string, typed: string): Promise<Uint8Array | null>;
  /** Imports a private key (zeroing its bytes) and holds it. */
  adoptBytes(lockId: string, pkcs8: Uint8Array): Promise<void>;
  /** Drops the lock's key and every cached plaintext of its sealed texts. */
  close(lockId: string): void;
  /** Holds the keys of removed locks (their records keep the private key); failures ignored. */
  adoptRemoved(): Promise<void>;
  /** A sealed box of the bytes for the lock; fails with 404 when its record is unknown. */
  sealBytes(lockId: string, bytes: Uint8Array): Promise<Uint8Array>;
  /** The plaintext of a box, null when it does not open, {@link LOCKED} while the key is not held. */
  openBytes(lockId: string, box: Uint8Array): Promise<Uint8Array | null | typeof LOCKED>;
  /** The sealed file of a plain frame. */
  sealFile(lockId: string, frame: Uint8Array): Promise<Uint8Array>;
  /** A plain or sealed file opened: null when it is not a readable file, {@link LOCKED} when its lock is closed. */
  openFile(bytes: Uint8Array): Promise<OpenedFile | null | typeof LOCKED>;
}

/** The lock named by a frame's header, or null for a plain frame. */
export function headerLock(meta: FrameHeader): string | null {
  return meta.kilit ? meta.kilit : null;
}

/** The sealed box inside a sealed file's payload, or null when the payload does not start with the sealed mark. */
export function sealedPayloadBox(payload: Uint8Array): Uint8Array | null {
  if (payload.length <= SEALED_MARK.length) return null;
  for (let i = 0; i < SEALED_MARK.length; i++) if (payload[i] !== SEALED_MARK[i]) return null;
  return payload.subarray(SEALED_MARK.length);
}

/**
 * The key ring of a service built without sealing: no key is ever held, so every section with a
 * lock counts as closed, plain files read as they are and sealed ones as {@link LOCKED}. It can
 * neither make nor open a lock.
 */
export const keylessKeyring: LockKeyring = {
  canLock: false,
  isOpen: () => false,
  readText: () => null,
  sealText: async () => {
    throw lockedError();
  },
  warm: async () => undefined,
  createLock: async () => {
    throw lockedError();
  },
  adopt: () => undefined,
  unlock: async () => false,
  privateKeyByPassword: async () => null,
  privateKeyByRecovery: async () => null,
  adoptBytes: async () => {
    throw lockedError();
  },
  close: () => undefined,
  adoptRemoved: async () => undefined,
  sealBytes: async () => {
    throw lockedError();
  },
  openBytes: async () => LOCKED,
  sealFile: async () => {
    throw lockedError();
  },
  async openFile(bytes) {
    const frame = decodeFrame(bytes);
    if (!frame) return null;
    const lock = headerLock(frame.meta);
    return lock === null ? { ...frame, lock: null } : LOCKED;
  },
};
