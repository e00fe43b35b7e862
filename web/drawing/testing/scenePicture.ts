import { deflateSync } from 'node:zlib';
import { SCENE_KEYWORD } from '../embeddedScene';

const latin1 = (text: string) => Uint8Array.from(text, (c) => c.charCodeAt(0));

function chunk(type: string, data: Uint8Array): Uint8Array {
  const out = new Uint8Array(12 + data.length);
  const view = new DataView(out.buffer);
  view.setUint32(0, data.length);
  out.set(latin1(type), 4);
  out.set(data, 8);
  return out; // the CRC is left 0: the scene reader does not check it
}

/**
 * A PNG that carries `scene` as the whiteboard embeds it: in its first text chunk, the scene's
 * UTF-8 text zlib-packed (unless `compressed` is false) as a byte string inside JSON. With
 * `asPacked`, `scene` is taken as already packed, so that a test can claim packing it lacks.
 */
export function scenePicture(scene: string | Uint8Array, { compressed = true, keyword = SCENE_KEYWORD, asPacked = false } = {}): Blob {
  const text = typeof scene === 'string' ? new TextEncoder().encode(scene) : scene;
  const packed = compressed && !asPacked ? new Uint8Array(deflateSync(text, { level: 1 })) : text;
  let encoded = '';
  for (let at = 0; at < packed.length; at += 8192) encoded += String.fromCharCode(...packed.subarray(at, at + 8192));
  const json = JSON.stringify({ version: '1', encoding: 'bstring', compressed, encoded });
  const parts = [
    Uint8Array.of(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a),
    chunk('IHDR', new Uint8Array(13)),
    chunk('tEXt', Uint8Array.from([...latin1(keyword), 0, ...latin1(json)])),
    chunk('IEND', new Uint8Array(0)),
  ];
  return new Blob(parts as Uint8Array<ArrayBuffer>[], { type: 'image/png' });
}
