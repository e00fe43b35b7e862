import { createHash } from 'node:crypto';
import { beforeEach, describe, expect, it } from 'vitest';
import { decodeFrame, frameLock } from './frame';
import { IMAGE_SIZE_LIMIT } from './ImageStore';
import { TestNotes } from './testing/TestNotes';

const PAGE = '11111111-2222-4333-8444-555555555555';
const LOCKED_PAGE = '99999999-2222-4333-8444-555555555555';
const LOCK = '0f8fad5b-d9cb-469f-a165-70867728950e';
const PNG = Uint8Array.of(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52, 1, 2, 3);

let notes: TestNotes;

function form(bytes: Uint8Array | null, name = 'resim.png', type = 'image/png'): FormData {
  const data = new FormData();
  if (bytes) data.set('file', new File([bytes as Uint8Array<ArrayBuffer>], name, { type }));
  return data;
}

function ascii(text: string, length = 12): Uint8Array {
  const bytes = new Uint8Array(Math.max(length, text.length));
  bytes.set(new TextEncoder().encode(text));
  return bytes;
}

/** The content id: the first 16 bytes of SHA-256 as a UUID-shaped text. */
function expectedId(bytes: Uint8Array): string {
  const hex = createHash('sha256').update(bytes).digest('hex').slice(0, 32);
  return [hex.slice(0, 8), hex.slice(8, 12), hex.slice(12, 16), hex.slice(16, 20), hex.slice(20)].join('-');
}

beforeEach(() => {
  notes = new TestNotes();
  notes.addPage(PAGE);
  notes.addPage(LOCKED_PAGE, { lock: LOCK });
});

describe('upload', () => {
  it('stores the same PNG once under its content id', async () => {
    const first = await notes.images.upload(form(PNG), PAGE);
    const second = await notes.images.upload(form(PNG, 'başka-ad.jpg', 'image/jpeg'));
    const id = expectedId(PNG);
    expect(first).toEqual({ id, url: `/api/files/${id}` });
    expect(second).toEqual(first);
    expect(notes.storage.paths('resimler')).toEqual([`resimler/${id}.png`]);
    expect(notes.storage.calls.write).toBe(1);
    expect(notes.storage.files.get(`resimler/${id}.png`)!.bytes).toEqual(PNG);
  });

  it.each([
    ['JPEG', Uint8Array.from([0xff, 0xd8, 0xff, 0xe0, ...ascii('JFIF')]), '.jpg'],
    ['GIF', ascii('GIF89a'), '.gif'],
    ['WebP', ascii('RIFF\x10\x00\x00\x00WEBPVP8 '), '.webp'],
  ])('takes the type of a %s from its bytes, not from the declared name or type', async (_kind, bytes, ext) => {
    const { id } = await notes.images.upload(form(bytes, 'x.png', 'image/png'), PAGE);
    expect(notes.storage.paths('resimler')).toEqual([`resimler/${id}${ext}`]);
  });

  it.each([
    ['RIFF without WEBP', ascii('RIFF\x10\x00\x00\x00WAVE')],
    ['fewer than 12 bytes', PNG.subarray(0, 11)],
    ['an SVG', ascii('<svg xmlns="http://www.w3.org/2000/svg"/>')],
  ])('refuses %s with 415', async (_kind, bytes) => {
    await expect(notes.images.upload(form(bytes), PAGE)).rejects.toMatchObject({
      status: 415,
      code: 'tur_desteklenmiyor',
      message: 'Yalnız PNG, JPEG, GIF ve WebP resimler eklenebilir.',
    });
    expect(notes.storage.calls.write).toBe(0);
  });

  it('refuses 15 MiB + 1 byte with 413 and accepts exactly 15 MiB', async () => {
    const big = new Uint8Array(IMAGE_SIZE_LIMIT + 1);
    big.set(PNG);
    await expect(notes.images.upload(form(big), PAGE)).rejects.toMatchObject({ status: 413, code: 'dosya_buyuk', message: 'Resim 15 MB sınırını aşıyor.' });
    expect(notes.storage.calls.write).toBe(0);
    await expect(notes.images.upload(form(big.subarray(0, IMAGE_SIZE_LIMIT)), PAGE)).resolves.toHaveProperty('id');
  });

  it.each([
    ['no form', undefined],
    ['no file field', form(null)],
    ['a text field', (() => {
      const data = new FormData();
      data.set('file', 'metin');
      return data;
    })()],
  ])('refuses %s with 400', async (_kind, data) => {
    await expect(notes.images.upload(data, PAGE)).rejects.toMatchObject({ status: 400, code: 'dosya_yok', message: 'Dosya gönderilmedi.' });
  });

  it('seals an image of a locked page under a new random id each time and records it in the tree', async () => {
    const first = await notes.images.upload(form(PNG), LOCKED_PAGE);
    const second = await notes.images.upload(form(PNG), LOCKED_PAGE.toUpperCase());
    expect(first.id).not.toBe(second.id);
    expect(first.id).not.toBe(expectedId(PNG));
    expect(notes.storage.paths('resimler')).toEqual([`resimler/${first.id}.png.sfr`, `resimler/${second.id}.png.sfr`].sort());
    const sealed = notes.storage.files.get(`resimler/${first.id}.png.sfr`)!.bytes;
    expect(frameLock(sealed)).toBe(LOCK);
    expect(notes.sealedImages.get(first.id)).toBe(LOCK);
    expect(notes.sealedImages.get(second.id)).toBe(LOCK);
  });

  it('a plain upload removes a sealed record of the same id', async () => {
    notes.sealedImages.set(expectedId(PNG), LOCK);
    await notes.images.upload(form(PNG), 'not-a-uuid');
    expect(notes.sealedImages.has(expectedId(PNG))).toBe(false);
  });
});

describe('serving images', () => {
  it('answers a plain image with the type of its extension, whatever the case of the id', async () => {
    const { id } = await notes.images.upload(form(PNG), PAGE);
    expect(await notes.images.imageData(id.toUpperCase())).toEqual({ mime: 'image/png', bytes: PNG });
    expect(await notes.images.fileBytes(id)).toEqual(PNG);
  });

  it('answers a sealed image only while its lock is open, with the type stored inside', async () => {
    const { id } = await notes.images.upload(form(PNG), LOCKED_PAGE);
    expect(await notes.images.imageData(id)).toBeNull();
    notes.openLocks.add(LOCK);
    expect(await notes.images.imageData(id)).toEqual({ mime: 'image/png', bytes: PNG });
    const inner = decodeFrame(decodeFrame(notes.storage.files.get(`resimler/${id}.png.sfr`)!.bytes)!.data.subarray(9))!;
    expect(inner.meta).toEqual({ tur: 'image/png' });
  });

  it('answers null for a missing image and ignores files that are not images', async () => {
    notes.storage.put('resimler/notes.txt', Uint8Array.of(1));
    notes.storage.put('resimler/0f8fad5b-d9cb-469f-a165-70867728950e.bmp', PNG);
    expect(await notes.images.imageData('0f8fad5b-d9cb-469f-a165-70867728950e')).toBeNull();
    expect(await notes.images.fileBytes('0f8fad5b-d9cb-469f-a165-70867728950e')).toBeNull();
    const files = await notes.images.listImages();
    expect(files.plain.size + files.sealed.size).toBe(0);
  });

  it('lists plain and sealed files by lower-cased id', async () => {
    const upper = '0F8FAD5B-D9CB-469F-A165-70867728950E';
    notes.storage.put(`resimler/${upper}.PNG`, PNG);
    notes.storage.put(`resimler/${LOCKED_PAGE}.gif.sfr`, Uint8Array.of(1));
    const files = await notes.images.listImages();
    expect([...files.plain.keys()]).toEqual([upper.toLowerCase()]);
    expect([...files.sealed.keys()]).toEqual([LOCKED_PAGE]);
    expect(await notes.images.imageData(upper.toLowerCase())).toEqual({ mime: 'image/png', bytes: PNG });
  });
});
