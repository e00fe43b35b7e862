import { strToU8 } from 'fflate';
import { describe, expect, it, vi } from 'vitest';
import { IMAGE_SIZE_LIMIT } from '../ImageStore';
import { sameBytes } from '../sameBytes';
import { rejection } from '../testing/rejection';
import { BACKUP_DOCUMENT_LIMIT, OVERSIZED_BACKUP_TEXT, OVERSIZED_DOCUMENT_TEXT, readBackupFile } from './readBackupFile';
import { restoreBackup } from './restoreBackup';
import { deflatedEntry, rawZip, type RawEntry } from './testing/rawZip';

const MiB = 1024 * 1024;
const imageName = (n: number) => `resimler/cccccccc-0000-4000-8000-${n.toString().padStart(12, '0')}.png`;
const document = {
  format: 'kavrak-yedek',
  version: 1,
  exportedAt: '2026-05-03T10:00:00.000Z',
  notebooks: [{ id: 'bbbbbbbb-0000-4000-8000-000000000000', name: 'Arşiv', position: 1 }],
  sections: [],
  pages: [],
};
const documentEntry = () => deflatedEntry('yedek.json', strToU8(JSON.stringify(document)));

/** Bytes that stand for a picture: a PNG signature, then what the case needs. */
function picture(size: number, fill: (bytes: Uint8Array) => void = () => undefined): Uint8Array {
  const bytes = new Uint8Array(size);
  fill(bytes);
  bytes.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  return bytes;
}

function noise(bytes: Uint8Array): void {
  for (let at = 0; at < bytes.length; at += 65536) crypto.getRandomValues(bytes.subarray(at, at + 65536));
}

/** The growth of the process's resident set and of its JavaScript heap and buffers, largest seen. */
function memoryWatch() {
  const sample = () => {
    const usage = process.memoryUsage();
    return { rss: usage.rss, heap: usage.heapUsed + usage.arrayBuffers };
  };
  const start = sample();
  let peak = { rss: 0, heap: 0 };
  const look = () => {
    const now = sample();
    peak = { rss: Math.max(peak.rss, now.rss - start.rss), heap: Math.max(peak.heap, now.heap - start.heap) };
  };
  return { look, peak: () => (look(), peak) };
}

describe('readBackupFile', () => {
  // One deflated body of 15 MiB of zeros stands for every entry of a bomb: it packs to some 15 KiB.
  const zeros = deflatedEntry(imageName(0), picture(15 * MiB));
  const bombs: [string, () => RawEntry[]][] = [
    ['1,200 MiB of pictures that say so', () => [documentEntry(), ...Array.from({ length: 80 }, (_, i) => ({ ...zeros, name: imageName(i) }))]],
    ['pictures that claim 1 KiB and unpack to 15 MiB each', () => [documentEntry(), ...Array.from({ length: 80 }, (_, i) => ({ ...zeros, name: imageName(i), declaredSize: 1024 }))]],
    ['a document that claims 1,200 MiB', () => [{ ...zeros, name: 'yedek.json', declaredSize: 1200 * MiB }]],
    ['a document that claims 1 KiB and unpacks to 15 MiB', () => [{ ...zeros, name: 'yedek.json', declaredSize: 1024 }]],
    ['a picture that hides a 1,200 MiB claim in its zip64 field', () => [documentEntry(), { ...zeros, name: imageName(1), declaredSize: 1200 * MiB, zip64: true }]],
  ];

  it.each(bombs)('refuses %s before storing anything, while memory grows by less than 100 MiB', async (_name, entries) => {
    const file = new Blob([rawZip(entries()) as Uint8Array<ArrayBuffer>]);
    expect(file.size).toBeLessThan(2 * MiB);
    const memory = memoryWatch();
    const uploadImage = vi.fn(async () => {
      memory.look();
      return { id: 'x', url: '/api/files/x' };
    });
    const send = vi.fn();
    const failure = await rejection(restoreBackup({ file, label: () => 'yedek', uploadImage, send, onProgress: memory.look }));

    expect(failure[2]).toBe(OVERSIZED_BACKUP_TEXT);
    expect(uploadImage).not.toHaveBeenCalled();
    expect(send).not.toHaveBeenCalled();
    const peak = memory.peak();
    expect(peak.rss).toBeLessThan(100 * MiB);
    expect(peak.heap).toBeLessThan(100 * MiB);
  });

  it('takes pictures up to the upload limit, stored or packed like pictures pack, and refuses one byte more', async () => {
    const atLimit = picture(IMAGE_SIZE_LIMIT);
    const packed = picture(2 * MiB, noise);
    const read = await readBackupFile(
      new Blob([
        rawZip([
          documentEntry(),
          { name: imageName(1), method: 0, packed: atLimit, declaredSize: atLimit.length },
          deflatedEntry(imageName(2), packed),
        ]) as Uint8Array<ArrayBuffer>,
      ]),
    );
    expect(read.images.map((image) => image.bytes().length)).toEqual([IMAGE_SIZE_LIMIT, 2 * MiB]);
    expect(sameBytes(read.images[1].bytes(), packed)).toBe(true);

    const over = picture(IMAGE_SIZE_LIMIT + 1);
    const refused = await rejection(readBackupFile(new Blob([rawZip([documentEntry(), { name: imageName(1), method: 0, packed: over, declaredSize: over.length }]) as Uint8Array<ArrayBuffer>])));
    expect(refused[2]).toBe(OVERSIZED_BACKUP_TEXT);
  });

  it('refuses entries whose bytes do not match their claims as damaged', async () => {
    const body = strToU8(JSON.stringify(document));
    const cases: [string, RawEntry][] = [
      ['a stored document shorter than it claims', { name: 'yedek.json', method: 0, packed: body, declaredSize: body.length + 1 }],
      ['a packed document shorter than it claims', { ...deflatedEntry('yedek.json', body), declaredSize: body.length + 1 }],
      ['a document in a method no backup uses', { name: 'yedek.json', method: 12 as 8, packed: body, declaredSize: body.length }],
      ['a document whose packed bytes are no deflate data', { name: 'yedek.json', method: 8, packed: Uint8Array.of(0xff, 0xff, 0xff), declaredSize: body.length }],
    ];
    for (const [name, entry] of cases) {
      const failure = await rejection(readBackupFile(new Blob([rawZip([entry]) as Uint8Array<ArrayBuffer>])));
      expect([name, failure[2]]).toEqual([name, 'Yedek dosyası okunamadı (bozuk olabilir).']);
    }
  });

  it('refuses a bare document above its limit without reading it', async () => {
    const arrayBuffer = vi.fn();
    const huge = { size: BACKUP_DOCUMENT_LIMIT + 1, slice: () => new Blob(['{"']), arrayBuffer } as unknown as Blob;
    const failure = await rejection(readBackupFile(huge));
    expect(failure[2]).toBe(OVERSIZED_DOCUMENT_TEXT);
    expect(arrayBuffer).not.toHaveBeenCalled();
  });
});
