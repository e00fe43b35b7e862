import { LOCKED } from '../../storage/FileCodec';
import { SEALED_MARK } from '../../storage/folderLayout';
import { decodeFrame } from '../../storage/frame';
import { sealFrame } from '../../storage/testing/FakeLockCodec';
import type { SyncKeyring } from '../mergeDocFiles';

/** A key ring for sync tests, with the fake sealed-file shape of `sealFrame`; a lock is open while its id is in `open`. */
export class FakeSyncKeyring implements SyncKeyring {
  readonly open = new Set<string>();

  isOpen(lockId: string): boolean {
    return this.open.has(lockId);
  }

  async sealFile(lockId: string, frame: Uint8Array): Promise<Uint8Array> {
    return sealFrame(lockId, frame);
  }

  async openFile(bytes: Uint8Array): ReturnType<SyncKeyring['openFile']> {
    const outer = decodeFrame(bytes);
    if (!outer) return null;
    const lock = outer.meta.kilit;
    if (!lock) return { ...outer, lock: null };
    if (!this.open.has(lock)) return LOCKED;
    const inner = decodeFrame(outer.data.subarray(SEALED_MARK.length));
    return inner ? { ...inner, lock } : null;
  }
}
