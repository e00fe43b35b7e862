import { fnv1a32 } from './fnv1a32';

/**
 * A frame's header: the keys each kind of file carries, written in this order. A decoded header
 * keeps keys it does not know, and drops a known key whose value has the wrong type.
 */
export interface FrameHeader {
  /** Tree and page files: the device that wrote the file (readers do not use it). */
  cihaz?: string;
  /** Tree and page files: when it was written, in milliseconds (readers do not use it). */
  zaman?: number;
  /** History snapshots: the page's title then. */
  title?: string;
  /** History snapshots: the beginning of the page's text then. */
  excerpt?: string;
  /** History snapshots: ISO time of the snapshot. */
  createdAt?: string;
  /** Inner frame of a sealed image: the image's type. */
  tur?: string;
  /** Outer frame of a sealed file: the lock it is sealed with. */
  kilit?: string;
}

const HEADER_TYPES: Record<keyof FrameHeader, 'string' | 'number'> = {
  cihaz: 'string',
  zaman: 'number',
  title: 'string',
  excerpt: 'string',
  createdAt: 'string',
  tur: 'string',
  kilit: 'string',
};

/** A decoded frame: the header and a view of the payload (not a copy). */
export interface DecodedFrame {
  meta: FrameHeader;
  data: Uint8Array;
}

function typedHeader(parsed: Record<string, unknown>): FrameHeader {
  for (const [key, type] of Object.entries(HEADER_TYPES)) {
    if (key in parsed && typeof parsed[key] !== type) delete parsed[key];
  }
  return parsed as FrameHeader;
}

/** What {@link frameLock} answers for bytes that are not a frame at all. */
export const NOT_A_FRAME: unique symbol = Symbol('not a frame');

const MAGIC = [0x4b, 0x56, 0x59, 0x31]; // "KVY1"
const OVERHEAD = 16;
const encoder = new TextEncoder();
const strictDecoder = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });

/**
 * The container of every document file: magic "KVY1", header length H, the header as compact
 * UTF-8 JSON, payload length P, the payload, and the FNV-1a of everything before the checksum,
 * all integers 32-bit little-endian; 16 + H + P bytes in all. Header keys keep `meta`'s order.
 */
export function encodeFrame(meta: FrameHeader, payload: Uint8Array): Uint8Array {
  const header = encoder.encode(JSON.stringify(meta));
  const h = header.length;
  const p = payload.length;
  const bytes = new Uint8Array(OVERHEAD + h + p);
  const view = new DataView(bytes.buffer);
  bytes.set(MAGIC, 0);
  view.setUint32(4, h, true);
  bytes.set(header, 8);
  view.setUint32(8 + h, p, true);
  bytes.set(payload, 12 + h);
  view.setUint32(12 + h + p, fnv1a32(bytes, 12 + h + p), true);
  return bytes;
}

/**
 * The header and payload of a frame, or null (never an error) when the bytes are too short, the
 * magic differs, a length is out of range, the total length or the checksum does not match, or
 * the header is not strict UTF-8 of a JSON object.
 */
export function decodeFrame(bytes: Uint8Array): DecodedFrame | null {
  const length = bytes.length;
  if (length < OVERHEAD) return null;
  for (let i = 0; i < 4; i++) if (bytes[i] !== MAGIC[i]) return null;
  const view = new DataView(bytes.buffer, bytes.byteOffset, length);
  const h = view.getUint32(4, true);
  if (12 + h > length) return null;
  const p = view.getUint32(8 + h, true);
  if (OVERHEAD + h + p !== length) return null;
  if (view.getUint32(length - 4, true) !== fnv1a32(bytes, length - 4)) return null;
  let meta: unknown;
  try {
    meta = JSON.parse(strictDecoder.decode(bytes.subarray(8, 8 + h)));
  } catch {
    return null;
  }
  if (meta === null || typeof meta !== 'object' || Array.isArray(meta)) return null;
  return { meta: typedHeader(meta as Record<string, unknown>), data: bytes.subarray(12 + h, 12 + h + p) };
}

/**
 * The lock id of a sealed frame (its header's non-empty text `kilit`), null for a frame without
 * one, and {@link NOT_A_FRAME} for bytes that are no frame (an image's raw bytes, for instance).
 */
export function frameLock(bytes: Uint8Array): string | null | typeof NOT_A_FRAME {
  const frame = decodeFrame(bytes);
  if (!frame) return NOT_A_FRAME;
  return frame.meta.kilit ? frame.meta.kilit : null;
}
