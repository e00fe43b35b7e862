import { LOCKED, type FileCodec } from './FileCodec';
import { encodeFrame } from './frame';
import type { LockKeyring } from './LockKeyring';
import { sameId } from './uuid';

/**
 * The codec of a page's files (page documents, snapshots, summaries): files are opened through
 * the key ring whether plain or sealed, and written sealed with the page's lock while its section
 * has one. `lockOf` is asked at every read and write, since a page can change section, and a lock
 * be set or removed, while the page is open. A file opened with another lock than the page's
 * current one calls `onStray`: the page's files then need converting.
 */
export function pageCodec(keyring: LockKeyring, lockOf: () => string | null, onStray: () => void = () => undefined): FileCodec {
  return {
    async decode(bytes) {
      const opened = await keyring.openFile(bytes);
      if (opened === null || opened === LOCKED) return opened;
      const lock = lockOf();
      if (opened.lock !== null && (lock === null || !sameId(lock, opened.lock))) onStray();
      return { meta: opened.meta, data: opened.data };
    },
    async encode(meta, payload) {
      const frame = encodeFrame(meta, payload);
      const lock = lockOf();
      return lock === null ? frame : keyring.sealFile(lock, frame);
    },
  };
}
