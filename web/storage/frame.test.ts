import { readFileSync } from 'node:fs';
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { fnv1a32 } from './fnv1a32';
import { decodeFrame, encodeFrame, frameLock, NOT_A_FRAME, type FrameHeader } from './frame';

interface Vectors {
  valid: { note: string; header: string; payload: string; frame: string; checksum: number }[];
  invalid: { note: string; frame: string }[];
}

const vectors = JSON.parse(readFileSync(new URL('../../tests/vectors/frames.json', import.meta.url), 'utf8')) as Vectors;
const hex = (text: string) => Uint8Array.from(text.match(/../g) ?? [], (pair) => parseInt(pair, 16));
const toHex = (bytes: Uint8Array) => Buffer.from(bytes).toString('hex');

/** A frame whose header bytes are `header` exactly, with a correct checksum. */
function rawFrame(header: string, payload = new Uint8Array()): Uint8Array {
  const h = new TextEncoder().encode(header);
  const bytes = new Uint8Array(16 + h.length + payload.length);
  const view = new DataView(bytes.buffer);
  bytes.set([0x4b, 0x56, 0x59, 0x31]);
  view.setUint32(4, h.length, true);
  bytes.set(h, 8);
  view.setUint32(8 + h.length, payload.length, true);
  bytes.set(payload, 12 + h.length);
  view.setUint32(bytes.length - 4, fnv1a32(bytes, bytes.length - 4), true);
  return bytes;
}

describe('frame vectors', () => {
  it.each(vectors.valid)('$note: encodes to and decodes from the stored bytes', ({ header, payload, frame, checksum }) => {
    const meta = JSON.parse(header) as FrameHeader;
    expect(toHex(encodeFrame(meta, hex(payload)))).toBe(frame);
    const decoded = decodeFrame(hex(frame));
    expect(decoded).not.toBeNull();
    expect(decoded!.meta).toEqual(meta);
    expect(JSON.stringify(decoded!.meta)).toBe(header);
    expect(toHex(decoded!.data)).toBe(payload);
    expect(fnv1a32(hex(frame), frame.length / 2 - 4)).toBe(checksum);
  });

  it.each(vectors.invalid)('$note: does not decode', ({ frame }) => {
    expect(decodeFrame(hex(frame))).toBeNull();
  });
});

describe('fnv1a32', () => {
  it.each([
    ['', 0x811c9dc5],
    ['a', 0xe40c292c],
    ['foobar', 0xbf9cf968],
  ])('of %j is the published FNV-1a value', (text, expected) => {
    expect(fnv1a32(new TextEncoder().encode(text))).toBe(expected);
  });

  it('covers only the first n bytes', () => {
    const bytes = new TextEncoder().encode('foobar');
    expect(fnv1a32(bytes, 3)).toBe(fnv1a32(bytes.subarray(0, 3)));
    expect(fnv1a32(bytes, 3)).not.toBe(fnv1a32(bytes));
  });
});

describe('decodeFrame', () => {
  it('reads the 18-byte frame of an empty header and payload', () => {
    const frame = encodeFrame({}, new Uint8Array());
    expect(frame.length).toBe(18);
    expect(decodeFrame(frame)).toEqual({ meta: {}, data: new Uint8Array() });
  });

  it('answers a view of the payload, not a copy', () => {
    const frame = encodeFrame({ zaman: 1 }, Uint8Array.of(1, 2, 3));
    const decoded = decodeFrame(frame)!;
    expect(decoded.data.buffer).toBe(frame.buffer);
  });

  it('reads a frame lying inside a larger buffer', () => {
    const frame = encodeFrame({ cihaz: 'd1' }, Uint8Array.of(9, 8, 7));
    const outer = new Uint8Array(frame.length + 10);
    outer.set(frame, 5);
    expect(decodeFrame(outer.subarray(5, 5 + frame.length))).toEqual({ meta: { cihaz: 'd1' }, data: Uint8Array.of(9, 8, 7) });
  });

  it.each(['[]', 'null', '"x"', '1', 'true'])('refuses a header %s that is not an object although its checksum is right', (header) => {
    expect(decodeFrame(rawFrame(header))).toBeNull();
  });

  it('refuses trailing bytes after the checksum', () => {
    const frame = encodeFrame({}, Uint8Array.of(1));
    expect(decodeFrame(Uint8Array.from([...frame, 0]))).toBeNull();
  });

  it('refuses every single-byte change of a frame', () => {
    const meta = fc.dictionary(fc.string({ maxLength: 8 }), fc.oneof(fc.string(), fc.integer(), fc.boolean()), { maxKeys: 4 });
    fc.assert(
      fc.property(meta, fc.uint8Array({ maxLength: 64 }), fc.nat(), fc.integer({ min: 1, max: 255 }), (header, payload, at, delta) => {
        const frame = encodeFrame(header, payload);
        expect(decodeFrame(frame)).not.toBeNull();
        const changed = frame.slice();
        const index = at % frame.length;
        changed[index] = (changed[index] + delta) & 0xff;
        expect(decodeFrame(changed)).toBeNull();
      }),
      { numRuns: 500 },
    );
  });

  it('round-trips any header object and payload', () => {
    fc.assert(
      fc.property(fc.dictionary(fc.string(), fc.jsonValue()), fc.uint8Array({ maxLength: 256 }), (header, payload) => {
        const decoded = decodeFrame(encodeFrame(header, payload));
        expect(decoded).not.toBeNull();
        expect(JSON.stringify(decoded!.meta)).toBe(JSON.stringify(header));
        expect([...decoded!.data]).toEqual([...payload]);
      }),
    );
  });
});

describe('frame headers', () => {
  it('keep keys they do not know and drop known keys of the wrong type', () => {
    const decoded = decodeFrame(rawFrame('{"cihaz":"d1","zaman":"dün","title":5,"tur":"image/png","yeni":[1]}'));
    expect(decoded?.meta).toEqual({ cihaz: 'd1', tur: 'image/png', yeni: [1] });
  });
});

describe('frameLock', () => {
  it('names the lock of a sealed file, null for a plain one, NOT_A_FRAME for other bytes', () => {
    const lockId = '0f8fad5b-d9cb-469f-a165-70867728950e';
    expect(frameLock(encodeFrame({ kilit: lockId }, Uint8Array.of(1)))).toBe(lockId);
    expect(frameLock(encodeFrame({ cihaz: 'd1', zaman: 1 }, Uint8Array.of(1)))).toBeNull();
    expect(frameLock(encodeFrame({ kilit: '' }, Uint8Array.of(1)))).toBeNull();
    expect(frameLock(rawFrame('{"kilit":7}', Uint8Array.of(1)))).toBeNull();
    const png = Uint8Array.of(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52, 0, 0);
    expect(frameLock(png)).toBe(NOT_A_FRAME);
  });
});
