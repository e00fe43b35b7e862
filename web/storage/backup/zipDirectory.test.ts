import { strToU8, zipSync, type Zippable } from 'fflate';
import { describe, expect, it } from 'vitest';
import { rawZip } from './testing/rawZip';
import { readZipDirectory } from './zipDirectory';

describe('readZipDirectory', () => {
  it('lists what each entry claims and where its bytes are, without unpacking', () => {
    const zip = zipSync({ 'yedek.json': [strToU8('{"a":1}'.repeat(100)), { level: 6 }], 'resimler/x.png': [Uint8Array.of(1, 2, 3), { level: 0 }] });
    const entries = readZipDirectory(zip)!;
    expect(entries.map(({ name, method, declaredSize }) => ({ name, method, declaredSize }))).toEqual([
      { name: 'yedek.json', method: 8, declaredSize: 700 },
      { name: 'resimler/x.png', method: 0, declaredSize: 3 },
    ]);
    const stored = entries[1];
    expect([...zip.subarray(stored.dataOffset, stored.dataOffset + stored.compressedSize)]).toEqual([1, 2, 3]);
  });

  it('reads an archive of more entries than the classic end record counts, through its zip64 record', () => {
    const files: Zippable = {};
    for (let i = 0; i <= 0xffff; i++) files[`sayfalar/${i}.md`] = [new Uint8Array(0), { level: 0 }];
    expect(readZipDirectory(zipSync(files))).toHaveLength(0x10000);
  });

  it('answers null for what is no archive it can follow', () => {
    const whole = rawZip([{ name: 'yedek.json', method: 0, packed: strToU8('{}'), declaredSize: 2 }]);
    const pointingOut = whole.slice();
    new DataView(pointingOut.buffer).setUint32(pointingOut.length - 6, pointingOut.length, true);
    for (const bytes of [Uint8Array.of(0x50, 0x4b, 3, 4), whole.subarray(0, whole.length - 30), pointingOut]) expect(readZipDirectory(bytes)).toBeNull();
  });
});
