import { SEALED_MARK } from '../../storage/folderLayout';
import { fnv1a32 } from '../../storage/fnv1a32';
import { decodeFrame, encodeFrame } from '../../storage/frame';
import { IV_BYTES, PUBLIC_KEY_BYTES, SEALED_BOX_VERSION } from '../../storage/lockCrypto';
import { sealedPayloadBox } from '../../storage/LockKeyring';

const HEAD = 1 + PUBLIC_KEY_BYTES + IV_BYTES;
const TAG = 16;
const MASK = 0x5a;

/**
 * A sealed file of the real shape for sync tests, without the cost of real keys: outer frame
 * `{kilit}`, the sealed mark, then a box with the version byte, room for the ephemeral key and IV,
 * the plain frame masked (so its text is not readable in the bytes) and a checksum standing in
 * for the tag, so a box that was tampered with does not open.
 */
export function fakeSealedFile(lockId: string, frame: Uint8Array): Uint8Array {
  const box = new Uint8Array(HEAD + frame.length + TAG);
  box[0] = SEALED_BOX_VERSION;
  for (let i = 0; i < frame.length; i++) box[HEAD + i] = frame[i] ^ MASK;
  new DataView(box.buffer).setUint32(HEAD + frame.length, fnv1a32(frame, frame.length), true);
  const payload = new Uint8Array(SEALED_MARK.length + box.length);
  payload.set(SEALED_MARK);
  payload.set(box, SEALED_MARK.length);
  return encodeFrame({ kilit: lockId }, payload);
}

/** The plain frame inside a box made by {@link fakeSealedFile}, or null when the box is not one. */
export function openFakeBox(box: Uint8Array): Uint8Array | null {
  if (box.length < HEAD + TAG || box[0] !== SEALED_BOX_VERSION) return null;
  const frame = box.slice(HEAD, box.length - TAG).map((byte) => byte ^ MASK);
  const tag = new DataView(box.buffer, box.byteOffset, box.byteLength).getUint32(box.length - TAG, true);
  return tag === fnv1a32(frame, frame.length) && decodeFrame(frame) ? frame : null;
}

/** The plain frame inside a file made by {@link fakeSealedFile}, or null. */
export function fakeInnerFrame(bytes: Uint8Array): Uint8Array | null {
  const outer = decodeFrame(bytes);
  const box = outer && sealedPayloadBox(outer.data);
  return box ? openFakeBox(box) : null;
}
