import { deflateRawSync } from 'node:zlib';

/** An entry written as given: its packed bytes and the size it claims, true or not. */
export interface RawEntry {
  name: string;
  method: 0 | 8;
  packed: Uint8Array;
  declaredSize: number;
  /** Claims its sizes through the zip64 extra field, behind saturated 32-bit fields. */
  zip64?: boolean;
}

/** A deflated entry that claims `declaredSize` (its true size unless told otherwise). */
export function deflatedEntry(name: string, content: Uint8Array, declaredSize = content.length): RawEntry {
  return { name, method: 8, packed: new Uint8Array(deflateRawSync(content, { level: 9 })), declaredSize };
}

const encoder = new TextEncoder();
const SATURATED = 0xffffffff;

/**
 * A zip archive of the entries exactly as described (checksums left 0), so that tests can build
 * archives whose claims lie, or a bomb of many entries sharing one packed body, without packing
 * what they unpack to.
 */
export function rawZip(entries: RawEntry[]): Uint8Array {
  const parts: Uint8Array[] = [];
  const central: Uint8Array[] = [];
  let offset = 0;
  for (const entry of entries) {
    const name = encoder.encode(entry.name);
    const extra = new Uint8Array(entry.zip64 ? 20 : 0);
    if (entry.zip64) {
      const view = new DataView(extra.buffer);
      view.setUint16(0, 1, true);
      view.setUint16(2, 16, true);
      view.setBigUint64(4, BigInt(entry.declaredSize), true);
      view.setBigUint64(12, BigInt(entry.packed.length), true);
    }
    const packedField = entry.zip64 ? SATURATED : entry.packed.length;
    const declaredField = entry.zip64 ? SATURATED : entry.declaredSize;
    const local = new Uint8Array(30 + name.length + extra.length);
    const lv = new DataView(local.buffer);
    lv.setUint32(0, 0x04034b50, true);
    lv.setUint16(4, 20, true);
    lv.setUint16(8, entry.method, true);
    lv.setUint32(18, packedField, true);
    lv.setUint32(22, declaredField, true);
    lv.setUint16(26, name.length, true);
    lv.setUint16(28, extra.length, true);
    local.set(name, 30);
    local.set(extra, 30 + name.length);
    const header = new Uint8Array(46 + name.length + extra.length);
    const cv = new DataView(header.buffer);
    cv.setUint32(0, 0x02014b50, true);
    cv.setUint16(4, 20, true);
    cv.setUint16(6, 20, true);
    cv.setUint16(10, entry.method, true);
    cv.setUint32(20, packedField, true);
    cv.setUint32(24, declaredField, true);
    cv.setUint16(28, name.length, true);
    cv.setUint16(30, extra.length, true);
    cv.setUint32(42, offset, true);
    header.set(name, 46);
    header.set(extra, 46 + name.length);
    parts.push(local, entry.packed);
    central.push(header);
    offset += local.length + entry.packed.length;
  }
  const centralSize = central.reduce((sum, header) => sum + header.length, 0);
  const end = new Uint8Array(22);
  const ev = new DataView(end.buffer);
  ev.setUint32(0, 0x06054b50, true);
  ev.setUint16(8, entries.length, true);
  ev.setUint16(10, entries.length, true);
  ev.setUint32(12, centralSize, true);
  ev.setUint32(16, offset, true);
  const all = [...parts, ...central, end];
  const zip = new Uint8Array(all.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of all) {
    zip.set(part, at);
    at += part.length;
  }
  return zip;
}
