import { LOCKED, type FileCodec } from './FileCodec';
import { decodeFrame, encodeFrame } from './frame';
import { lockedError } from './treeErrors';

/**
 * The codec of a page (or of one lock's files) while no lock's key is held: plain frames read and
 * write as the plain codec does; a sealed frame reads as {@link LOCKED}, which blocks its document
 * from being saved without that file's part. Writing for a locked page refuses (423) rather than
 * leave the page's content unsealed in a locked section. `lockOf` is asked at every write, since
 * a page can change section while open.
 */
export function keylessCodec(lockOf: () => string | null): FileCodec {
  return {
    async decode(bytes) {
      const frame = decodeFrame(bytes);
      if (!frame) return null;
      const lock = frame.meta.kilit;
      return typeof lock === 'string' && lock !== '' ? LOCKED : frame;
    },
    async encode(meta, payload) {
      if (lockOf() !== null) throw lockedError();
      return encodeFrame(meta, payload);
    },
  };
}
