import { beforeEach, describe, expect, it } from 'vitest';
import { bytesToBase64 } from './base64';
import { LOCKED } from './FileCodec';
import { SEALED_MARK } from './folderLayout';
import { decodeFrame, encodeFrame } from './frame';
import { Keyring } from './Keyring';
import type { LockRecord } from './lockBookkeeping';
import { keylessKeyring } from './LockKeyring';
import { createLock, openWithPassword, type NewLock } from './lockKeys';
import { pageCodec } from './pageCodec';

const PASSWORD = 'anahtar şifresi';
let records: LockRecord[];
let keyring: Keyring;
let made: NewLock;
let lockId: string;
const plain = encodeFrame({ cihaz: 'd1', zaman: 5 }, Uint8Array.of(1, 2, 3));

beforeEach(async () => {
  made = await createLock(PASSWORD, 1000);
  lockId = made.record.id;
  records = [made.record];
  keyring = new Keyring(() => records);
});

describe('files', () => {
  it('opens plain frames as they are and sealed files while the key is held', async () => {
    expect(await keyring.openFile(plain)).toEqual({ meta: { cihaz: 'd1', zaman: 5 }, data: Uint8Array.of(1, 2, 3), lock: null });
    const sealed = await keyring.sealFile(lockId, plain);
    const outer = decodeFrame(sealed)!;
    expect(outer.meta).toEqual({ kilit: lockId });
    expect(outer.data.subarray(0, SEALED_MARK.length)).toEqual(SEALED_MARK);
    expect(await keyring.openFile(sealed)).toBe(LOCKED);
    expect(await keyring.unlock(lockId, 'başka şifre')).toBe(false);
    expect(await keyring.unlock(lockId, PASSWORD)).toBe(true);
    expect(await keyring.openFile(sealed)).toEqual({ meta: { cihaz: 'd1', zaman: 5 }, data: Uint8Array.of(1, 2, 3), lock: lockId });
    keyring.close(lockId);
    expect(await keyring.openFile(sealed)).toBe(LOCKED);
  });

  it('answers nothing for what is not a readable sealed file', async () => {
    keyring.adopt(lockId, made.key);
    const sealed = await keyring.sealFile(lockId, plain);
    const box = decodeFrame(sealed)!.data.subarray(SEALED_MARK.length);
    const tamperedBox = box.slice();
    tamperedBox[tamperedBox.length - 1] ^= 0x80;
    const withPayload = (payload: Uint8Array) => encodeFrame({ kilit: lockId }, payload);
    const markThen = (rest: Uint8Array) => withPayload(Uint8Array.from([...SEALED_MARK, ...rest]));
    const notAFrame = await keyring.sealBytes(lockId, Uint8Array.of(9, 9));
    for (const bytes of [Uint8Array.of(1, 2, 3), withPayload(box), withPayload(SEALED_MARK), markThen(tamperedBox), markThen(notAFrame)]) {
      expect(await keyring.openFile(bytes)).toBeNull();
    }
  });

  it('refuses to seal for a lock without a record', async () => {
    await expect(keyring.sealFile('0f8fad5b-d9cb-469f-a165-70867728950e', plain)).rejects.toMatchObject({ status: 404, message: 'Kilit kaydı bulunamadı.' });
  });
});

describe('texts', () => {
  it('caches plaintexts while the lock is open and forgets them when it closes', async () => {
    const sealedClosed = await keyring.sealText(lockId, 'Kapalıyken');
    expect(sealedClosed.startsWith(`k1:${lockId}:`)).toBe(true);
    expect(keyring.readText(sealedClosed)).toBeNull();
    await keyring.unlock(lockId, PASSWORD);
    const sealedOpen = await keyring.sealText(lockId, 'Açıkken');
    expect(keyring.readText(sealedOpen)).toBe('Açıkken');
    await keyring.warm([sealedClosed, 'k1::x', 'k1:bozuk', `k1:${lockId}:!!!`]);
    expect(keyring.readText(sealedClosed)).toBe('Kapalıyken');
    keyring.close(lockId.toUpperCase());
    expect([keyring.isOpen(lockId), keyring.readText(sealedOpen), keyring.readText(sealedClosed)]).toEqual([false, null, null]);
  });
});

describe('removed locks', () => {
  it('are opened from the key their record keeps', async () => {
    const pkcs8 = (await openWithPassword(made.record, PASSWORD))!;
    records = [{ ...made.record, open: bytesToBase64(pkcs8) }];
    await keyring.adoptRemoved();
    expect(keyring.isOpen(lockId)).toBe(true);
  });
});

describe('the page codec', () => {
  it('seals for the page lock, reads any lock whose key is held, and reports files sealed with another lock', async () => {
    const other = await createLock(PASSWORD, 1000);
    records.push(other.record);
    keyring.adopt(lockId, made.key);
    keyring.adopt(other.record.id, other.key);
    let pageLock: string | null = lockId;
    let strays = 0;
    const codec = pageCodec(keyring, () => pageLock, () => strays++);
    const written = await codec.encode({ cihaz: 'd1' }, Uint8Array.of(4));
    expect(decodeFrame(written)!.meta).toEqual({ kilit: lockId });
    expect(await codec.decode(written)).toEqual({ meta: { cihaz: 'd1' }, data: Uint8Array.of(4) });
    expect(strays).toBe(0);
    pageLock = other.record.id;
    await codec.decode(written);
    pageLock = null;
    await codec.decode(written);
    expect(strays).toBe(2);
    expect(await codec.encode({ cihaz: 'd1' }, Uint8Array.of(4))).toEqual(encodeFrame({ cihaz: 'd1' }, Uint8Array.of(4)));
  });

  it('over the keyless key ring reads plain files only and refuses to write for a locked page', async () => {
    const codec = pageCodec(keylessKeyring, () => lockId);
    expect(await codec.decode(plain)).toEqual({ meta: { cihaz: 'd1', zaman: 5 }, data: Uint8Array.of(1, 2, 3) });
    expect(await codec.decode(await keyring.sealFile(lockId, plain))).toBe(LOCKED);
    await expect(codec.encode({}, new Uint8Array())).rejects.toMatchObject({ status: 423, code: 'kilitli' });
  });
});
