import { LOCKED } from '../../storage/FileCodec';
import { decodeFrame } from '../../storage/frame';
import { headerLock, sealedPayloadBox } from '../../storage/LockKeyring';
import type { SyncKeyring } from '../mergeDocFiles';
import { fakeSealedFile, openFakeBox } from './fakeSealedFile';

/** A key ring for sync tests, with the fake sealed files of `fakeSealedFile`; a lock is open while its id is in `open`. */
export class FakeSyncKeyring implements SyncKeyring {
  readonly open = new Set<string>();

  isOpen(lockId: string): boolean {
    return this.open.has(lockId);
  }

  async sealFile(lockId: string, frame: Uint8Array): Promise<Uint8Array> {
    return fakeSealedFile(lockId, frame);
  }

  async openFile(bytes: Uint8Array): ReturnType<SyncKeyring['openFile']> {
    const outer = decodeFrame(bytes);
    if (!outer) return null;
    const lock = headerLock(outer.meta);
    if (lock === null) return { ...outer, lock: null };
    if (!this.open.has(lock)) return LOCKED;
    const box = sealedPayloadBox(outer.data);
    const frame = box && openFakeBox(box);
    const inner = frame && decodeFrame(frame);
    return inner ? { ...inner, lock } : null;
  }
}
