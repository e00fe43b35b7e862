import { decodeFrame, encodeFrame, type DecodedFrame, type FrameHeader } from './frame';

/** What a codec answers for a file sealed with a lock whose key is not held. */
export const LOCKED = 'locked' as const;

/** A decoded document file. */
export type DecodedFile = DecodedFrame;

/**
 * How a document turns file bytes into a header and an update and back. Sealing plugs in here:
 * a sealing codec opens sealed files (answering {@link LOCKED} when it cannot) and seals what it
 * encodes, so the documents above it never know whether a file is sealed.
 */
export interface FileCodec {
  /** The header and payload, null for bytes that are not a readable file, or {@link LOCKED}. */
  decode(bytes: Uint8Array): Promise<DecodedFile | null | typeof LOCKED>;
  /** The file bytes for a header and payload. */
  encode(meta: FrameHeader, payload: Uint8Array): Promise<Uint8Array>;
}

/** Plain frames only: what the tree always uses, and what a page without a lock reads and writes. */
export const plainCodec: FileCodec = {
  async decode(bytes) {
    return decodeFrame(bytes);
  },
  async encode(meta, payload) {
    return encodeFrame(meta, payload);
  },
};
