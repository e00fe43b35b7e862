import * as Y from 'yjs';
import { LOCKED } from '../storage/FileCodec';
import { decodeFrame, encodeFrame, frameLock, NOT_A_FRAME } from '../storage/frame';
import type { LockKeyring } from '../storage/LockKeyring';
import { sameBytes } from '../storage/sameBytes';

/** What sync needs of the key ring: which locks are open, and opening and sealing files. */
export type SyncKeyring = Pick<LockKeyring, 'isOpen' | 'openFile' | 'sealFile'>;

/** A merge's bytes, and which side lacks something of them. */
export interface MergedDoc {
  bytes: Uint8Array;
  /** The remote side had news for the local file. */
  localStale: boolean;
  /** The local side had news for the remote file. */
  remoteStale: boolean;
}

/**
 * Merges a local and a remote copy of one document file (tree or page); null when that is
 * impossible (neither is a frame, a frame is damaged, or a sealed side does not open here).
 * Identical sealed copies are not opened, so a closed lock does not stop them from matching.
 */
export async function mergeDocFiles(local: Uint8Array | null, remote: Uint8Array, device: string, keyring: SyncKeyring, now = Date.now()): Promise<MergedDoc | null> {
  const localLock = local === null ? NOT_A_FRAME : frameLock(local);
  const remoteLock = frameLock(remote);
  if (localLock === NOT_A_FRAME && remoteLock === NOT_A_FRAME) return null;
  if (localLock === NOT_A_FRAME) return { bytes: remote, localStale: true, remoteStale: false };
  if (remoteLock === NOT_A_FRAME) return { bytes: local!, localStale: false, remoteStale: true };
  const ours = local!;
  const sealed = localLock !== null || remoteLock !== null;
  let x: Uint8Array;
  let y: Uint8Array;
  if (sealed) {
    if (sameBytes(ours, remote)) return { bytes: ours, localStale: false, remoteStale: false };
    const [a, b] = await Promise.all([keyring.openFile(ours).catch(() => null), keyring.openFile(remote).catch(() => null)]);
    if (a === null || a === LOCKED || b === null || b === LOCKED) return null;
    x = a.data;
    y = b.data;
  } else {
    const a = decodeFrame(ours);
    const b = decodeFrame(remote);
    if (!a || !b) return null;
    x = a.data;
    y = b.data;
  }
  const first = new Y.Doc();
  const second = new Y.Doc();
  try {
    Y.applyUpdate(first, x);
    const localStale = appliesNews(first, y);
    Y.applyUpdate(second, y);
    const remoteStale = appliesNews(second, x);
    if (localStale || remoteStale) {
      let bytes = encodeFrame({ cihaz: device, zaman: now }, Y.encodeStateAsUpdate(first));
      const lock = localLock ?? remoteLock;
      if (lock !== null) bytes = await keyring.sealFile(lock, bytes);
      return { bytes, localStale, remoteStale };
    }
    if (localLock !== null && remoteLock === null) return { bytes: ours, localStale: false, remoteStale: true };
    if (localLock === null && remoteLock !== null) return { bytes: remote, localStale: true, remoteStale: false };
    return { bytes: ours, localStale: false, remoteStale: false };
  } catch {
    return null;
  } finally {
    first.destroy();
    second.destroy();
  }
}

/** Applies `update` to `doc`; answers whether that changed the document. */
function appliesNews(doc: Y.Doc, update: Uint8Array): boolean {
  let changed = false;
  const listener = (): void => {
    changed = true;
  };
  doc.on('update', listener);
  try {
    Y.applyUpdate(doc, update);
  } finally {
    doc.off('update', listener);
  }
  return changed;
}
