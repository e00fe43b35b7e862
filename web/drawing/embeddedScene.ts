import { inflateCapped } from '../storage/cappedInflate';
import { SceneTooLargeError } from './whiteboard';

/**
 * Largest editable scene a drawing's picture may unpack to: 32 MiB of scene text, far above
 * any drawing made here. A picture from another device is bound by no upload limit, and its
 * packed scene may claim anything.
 */
export const SCENE_LIMIT = 32 * 1024 * 1024;

/** The keyword of the PNG text chunk in which the whiteboard keeps a drawing's scene. */
export const SCENE_KEYWORD = 'application/vnd.excalidraw+json';

/** What a picture carries: the scene's text, nothing readable, or a scene beyond the limit. */
export type EmbeddedScene = { kind: 'scene'; text: string } | { kind: 'none' } | { kind: 'too-large' };

const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const utf8 = new TextDecoder('utf-8', { fatal: true });

/**
 * Bytes as a byte string, one character per byte. Not through a "latin1" TextDecoder: that label
 * stands for windows-1252, which turns the bytes 0x80–0x9f into other characters.
 */
function byteString(bytes: Uint8Array): string {
  let text = '';
  for (let at = 0; at < bytes.length; at += 8192) text += String.fromCharCode(...bytes.subarray(at, at + 8192));
  return text;
}

/** The data of the first text chunk of a PNG (the one the whiteboard reads), or null. */
function firstTextChunk(bytes: Uint8Array): Uint8Array | null {
  if (bytes.length < 8 || PNG_SIGNATURE.some((byte, i) => bytes[i] !== byte)) return null;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  // Each chunk: length (4 bytes, big-endian), type (4), data, CRC (4) (PNG specification, 5.3).
  for (let at = 8; at + 12 <= bytes.length; ) {
    const length = view.getUint32(at);
    const type = byteString(bytes.subarray(at + 4, at + 8));
    const end = at + 12 + length;
    if (end > bytes.length) return null;
    if (type === 'tEXt') return bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IEND') return null;
    at = end;
  }
  return null;
}

/** A byte string (one character per byte) as bytes; null when a character is no byte. */
function byteStringBytes(text: string): Uint8Array | null {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code > 0xff) return null;
    bytes[i] = code;
  }
  return bytes;
}

/**
 * The editable scene a drawing's PNG carries, unpacked with `limit` as a byte cap: the
 * whiteboard keeps it in the first text chunk under {@link SCENE_KEYWORD}, as JSON that is
 * either the scene itself or `{encoding: "bstring", compressed, encoded}` with the scene's UTF-8
 * text, zlib-packed when `compressed`, as a byte string.
 */
export function readEmbeddedScene(bytes: Uint8Array, limit = SCENE_LIMIT): EmbeddedScene {
  const chunk = firstTextChunk(bytes);
  if (!chunk) return { kind: 'none' };
  const separator = chunk.indexOf(0);
  if (separator < 0 || byteString(chunk.subarray(0, separator)) !== SCENE_KEYWORD) return { kind: 'none' };
  const text = byteString(chunk.subarray(separator + 1));
  if (text.length > limit) return { kind: 'too-large' };
  let wrapped: unknown;
  try {
    wrapped = JSON.parse(text);
  } catch {
    return { kind: 'none' };
  }
  if (typeof wrapped !== 'object' || wrapped === null) return { kind: 'none' };
  const { encoding, compressed, encoded } = wrapped as Record<string, unknown>;
  if (!('encoded' in wrapped)) return { kind: 'scene', text };
  if (encoding !== 'bstring' || typeof encoded !== 'string') return { kind: 'none' };
  const packed = byteStringBytes(encoded);
  if (!packed) return { kind: 'none' };
  if (compressed !== true) return packed.length > limit ? { kind: 'too-large' } : decodeText(packed);
  const inflated = inflateCapped(packed, limit, 'zlib');
  if ('failure' in inflated) return inflated.failure === 'over-cap' ? { kind: 'too-large' } : { kind: 'none' };
  return decodeText(inflated.bytes);
}

function decodeText(bytes: Uint8Array): EmbeddedScene {
  try {
    return { kind: 'scene', text: utf8.decode(bytes) };
  } catch {
    return { kind: 'none' };
  }
}

/**
 * Reads the scene of a drawing's picture within the limit and hands its text to the
 * whiteboard's `load`, so that the whiteboard never unpacks a scene itself. Rejects with a
 * {@link SceneTooLargeError} for a scene beyond the limit, and plainly when there is none.
 */
export async function readDrawingScene<S>(picture: Blob, load: (scene: Blob) => Promise<S>, limit = SCENE_LIMIT): Promise<S> {
  const found = readEmbeddedScene(new Uint8Array(await picture.arrayBuffer()), limit);
  if (found.kind === 'too-large') throw new SceneTooLargeError();
  if (found.kind === 'none') throw new Error('no scene in the picture');
  return load(new Blob([found.text], { type: 'application/json' }));
}
