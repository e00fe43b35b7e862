import { LOCKED, type DecodedFile, type FileCodec } from '../FileCodec';
import { SEALED_MARK } from '../folderLayout';
import { decodeFrame, encodeFrame, type FrameHeader } from '../frame';

/**
 * A stand-in for the sealing codec in tests: a "sealed" file has the real sealed-file shape
 * (outer frame `{kilit}`, the sealed mark, then the plain frame) but no encryption; a lock counts
 * as open while its id is in `openLocks`.
 */
export class FakeLockCodec implements FileCodec {
  constructor(
    readonly openLocks: Set<string> = new Set(),
    /** The lock new files are sealed with, or null to write plain frames. */
    public sealWith: string | null = null,
  ) {}

  async encode(meta: FrameHeader, payload: Uint8Array): Promise<Uint8Array> {
    return this.sealWith === null ? encodeFrame(meta, payload) : sealFrame(this.sealWith, encodeFrame(meta, payload));
  }

  async decode(bytes: Uint8Array): Promise<DecodedFile | null | typeof LOCKED> {
    const outer = decodeFrame(bytes);
    if (!outer) return null;
    const lock = outer.meta.kilit;
    if (typeof lock !== 'string' || lock === '') return outer;
    if (!this.openLocks.has(lock)) return LOCKED;
    const mark = outer.data.subarray(0, SEALED_MARK.length);
    if (outer.data.length <= SEALED_MARK.length || !mark.every((byte, i) => byte === SEALED_MARK[i])) return null;
    return decodeFrame(outer.data.subarray(SEALED_MARK.length));
  }
}

/** The fake sealed file of a plain frame. */
export function sealFrame(lockId: string, frame: Uint8Array): Uint8Array {
  const payload = new Uint8Array(SEALED_MARK.length + frame.length);
  payload.set(SEALED_MARK);
  payload.set(frame, SEALED_MARK.length);
  return encodeFrame({ kilit: lockId }, payload);
}
