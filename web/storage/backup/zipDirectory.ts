/**
 * The table of contents of a zip archive, read from its central directory without unpacking
 * anything, so that what the entries claim to hold can be judged before a byte is inflated
 * (PKWARE APPNOTE.TXT, sections 4.3.7, 4.3.12, 4.3.14–4.3.16, 4.5.3).
 */

/** One file of an archive as its central directory describes it. */
export interface ZipEntry {
  name: string;
  /** 0 stored, 8 deflated; anything else cannot be read here. */
  method: number;
  /** Bytes the entry takes in the archive. */
  compressedSize: number;
  /** Bytes the entry claims to unpack to; outside input, never trusted alone. */
  declaredSize: number;
  /** Where the entry's (compressed) bytes start in the archive. */
  dataOffset: number;
}

const END_SIGNATURE = 0x06054b50;
const ZIP64_LOCATOR_SIGNATURE = 0x07064b50;
const ZIP64_END_SIGNATURE = 0x06064b50;
const CENTRAL_SIGNATURE = 0x02014b50;
const LOCAL_SIGNATURE = 0x04034b50;
const END_SIZE = 22;
const MAX_COMMENT = 0xffff;
const ZIP64_EXTRA = 0x0001;
const SATURATED_32 = 0xffffffff;

const names = new TextDecoder('utf-8');

/** Reads the archive's entries; null when `bytes` is not a zip archive this reader can follow. */
export function readZipDirectory(bytes: Uint8Array): ZipEntry[] | null {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const u16 = (at: number) => view.getUint16(at, true);
  const u32 = (at: number) => view.getUint32(at, true);
  const u64 = (at: number) => Number(view.getBigUint64(at, true));
  const inside = (at: number, length: number) => at >= 0 && length >= 0 && at + length <= bytes.length;

  let end = -1;
  for (let at = bytes.length - END_SIZE; at >= Math.max(0, bytes.length - END_SIZE - MAX_COMMENT); at--) {
    if (u32(at) === END_SIGNATURE) {
      end = at;
      break;
    }
  }
  if (end < 0) return null;
  let count = u16(end + 10);
  let offset = u32(end + 16);
  if (end >= 20 && u32(end - 20) === ZIP64_LOCATOR_SIGNATURE) {
    const zip64End = u64(end - 12);
    if (!inside(zip64End, 56) || u32(zip64End) !== ZIP64_END_SIGNATURE) return null;
    count = u64(zip64End + 32);
    offset = u64(zip64End + 48);
  }

  const entries: ZipEntry[] = [];
  for (let i = 0; i < count; i++) {
    if (!inside(offset, 46) || u32(offset) !== CENTRAL_SIGNATURE) return null;
    const nameLength = u16(offset + 28);
    const extraLength = u16(offset + 30);
    const commentLength = u16(offset + 32);
    if (!inside(offset + 46, nameLength + extraLength + commentLength)) return null;
    let compressedSize = u32(offset + 20);
    let declaredSize = u32(offset + 24);
    let localOffset = u32(offset + 42);
    // A saturated field's true value sits in the zip64 extra field, in this order, only for those saturated.
    const extraStart = offset + 46 + nameLength;
    for (let at = extraStart; at + 4 <= extraStart + extraLength; ) {
      const id = u16(at);
      const size = u16(at + 2);
      let field = at + 4;
      if (id === ZIP64_EXTRA) {
        const take = () => {
          const value = field + 8 <= at + 4 + size ? u64(field) : -1;
          field += 8;
          return value;
        };
        if (declaredSize === SATURATED_32) declaredSize = take();
        if (compressedSize === SATURATED_32) compressedSize = take();
        if (localOffset === SATURATED_32) localOffset = take();
      }
      at += 4 + size;
    }
    if (declaredSize < 0 || compressedSize < 0 || localOffset < 0) return null;
    const name = names.decode(bytes.subarray(offset + 46, offset + 46 + nameLength));
    if (!inside(localOffset, 30) || u32(localOffset) !== LOCAL_SIGNATURE) return null;
    const dataOffset = localOffset + 30 + u16(localOffset + 26) + u16(localOffset + 28);
    if (!inside(dataOffset, compressedSize)) return null;
    entries.push({ name, method: u16(offset + 10), compressedSize, declaredSize, dataOffset });
    offset += 46 + nameLength + extraLength + commentLength;
  }
  return entries;
}
