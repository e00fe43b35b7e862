import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { base64ToBytes } from './base64';
import { Keyring } from './Keyring';
import type { LockRecord } from './lockBookkeeping';
import { importPrivateKey, importPublicKey, MIN_SEALED_BOX, open, passwordKey, recoveryKey, seal, sealWith, unwrap, wrap } from './lockCrypto';
import { createLock, openWithPassword, openWithRecoveryKey, rewrapPassword, validIterations } from './lockKeys';
import { formatRecoveryKey, parseRecoveryKey } from './recoveryKey';

interface LockVectors {
  lock: { password: string; passwordNfkc: string; recoveryKey: string; recoverySecret: string; privateKey: string; record: LockRecord & { pw: { iter: number } } };
  sealedBox: { ephemeralPrivateKey: string; ephemeralPublic: string; iv: string; plaintext: string; box: string };
  sealedTitle: { lockId: string; text: string; sealed: string };
}

const vectors = JSON.parse(readFileSync(new URL('../../tests/vectors/locks.json', import.meta.url), 'utf8')) as LockVectors;
const hex = (text: string) => Uint8Array.from(text.match(/../g) ?? [], (pair) => parseInt(pair, 16));
const toHex = (bytes: Uint8Array) => Buffer.from(bytes).toString('hex');
const { record } = vectors.lock;
const lockRaw = base64ToBytes(record.pub);
const ITERATIONS = 1000;

describe('lock vectors', () => {
  it('the stored record opens with its password at its stored iteration count, and re-wrapping reproduces its box', async () => {
    expect(record.pw.iter).toBe(600_000);
    const key = await passwordKey(vectors.lock.password, base64ToBytes(record.pw.salt), record.pw.iter);
    const pkcs8 = await unwrap(key, record.pw, record.id);
    expect(pkcs8 && Buffer.from(pkcs8).toString('base64')).toBe(vectors.lock.privateKey);
    const again = await wrap(key, base64ToBytes(record.pw.salt), base64ToBytes(vectors.lock.privateKey), record.id, base64ToBytes(record.pw.iv));
    expect(again).toEqual({ salt: record.pw.salt, iv: record.pw.iv, ct: record.pw.ct });
    // The same key under another lock id does not open: the id is bound in as additional data.
    expect(await unwrap(key, record.pw, record.id.replace(/^./, (c) => (c === 'a' ? 'b' : 'a')))).toBeNull();
  });

  it('the recovery key is the secret in base 32, opens the record and reproduces its box', async () => {
    const secret = hex(vectors.lock.recoverySecret);
    expect(formatRecoveryKey(secret)).toBe(vectors.lock.recoveryKey);
    expect(parseRecoveryKey(vectors.lock.recoveryKey)).toEqual(secret);
    const opened = await openWithRecoveryKey(record, vectors.lock.recoveryKey);
    expect(opened && Buffer.from(opened).toString('base64')).toBe(vectors.lock.privateKey);
    const key = await recoveryKey(secret, base64ToBytes(record.rec.salt));
    const again = await wrap(key, base64ToBytes(record.rec.salt), base64ToBytes(vectors.lock.privateKey), record.id, base64ToBytes(record.rec.iv));
    expect(again).toEqual(record.rec);
  });

  it('the sealed box opens with the lock key and is made again byte for byte from its inputs', async () => {
    const { sealedBox } = vectors;
    const lockPrivate = await importPrivateKey(base64ToBytes(vectors.lock.privateKey));
    const opened = await open(lockPrivate, lockRaw, hex(sealedBox.box));
    expect(opened && toHex(opened)).toBe(sealedBox.plaintext);
    const ephemeral = {
      privateKey: await crypto.subtle.importKey('pkcs8', base64ToBytes(sealedBox.ephemeralPrivateKey) as Uint8Array<ArrayBuffer>, { name: 'ECDH', namedCurve: 'P-256' }, false, ['deriveBits']),
      publicKey: await importPublicKey(base64ToBytes(sealedBox.ephemeralPublic)),
    };
    const made = await sealWith(ephemeral, hex(sealedBox.iv), await importPublicKey(lockRaw), lockRaw, hex(sealedBox.plaintext));
    expect(toHex(made)).toBe(sealedBox.box);
  });

  it('the sealed title reads once its lock is open, and not before', async () => {
    const keyring = new Keyring(() => [record]);
    await keyring.warm([vectors.sealedTitle.sealed]);
    expect(keyring.readText(vectors.sealedTitle.sealed)).toBeNull();
    await keyring.adoptBytes(record.id, base64ToBytes(vectors.lock.privateKey));
    await keyring.warm([vectors.sealedTitle.sealed]);
    expect(keyring.readText(vectors.sealedTitle.sealed)).toBe(vectors.sealedTitle.text);
  });
});

describe('making and opening a lock', () => {
  it('opens by password (in any NFKC-equal form) and by recovery key to the same private key', async () => {
    const made = await createLock('ﬁ Şifre ①', ITERATIONS);
    expect(made.record.pw.iter).toBe(ITERATIONS);
    const byPassword = await openWithPassword(made.record, 'fi Şifre 1');
    const byRecovery = await openWithRecoveryKey(made.record, made.recoveryKey);
    expect(byPassword).not.toBeNull();
    expect(byRecovery).toEqual(byPassword);
    // What is sealed with the public key opens with the key created alongside the record.
    const box = await seal(await importPublicKey(base64ToBytes(made.record.pub)), base64ToBytes(made.record.pub), Uint8Array.of(1, 2, 3));
    expect(await open(made.key, base64ToBytes(made.record.pub), box)).toEqual(Uint8Array.of(1, 2, 3));
  });

  it('refuses a wrong password and a wrong recovery key', async () => {
    const made = await createLock('doğru şifre', ITERATIONS);
    expect(await openWithPassword(made.record, 'Doğru şifre')).toBeNull();
    expect(await openWithPassword(made.record, '')).toBeNull();
    const other = await createLock('doğru şifre', ITERATIONS);
    expect(await openWithRecoveryKey(made.record, other.recoveryKey)).toBeNull();
  });

  it('re-wrapping under a new password keeps the recovery key valid', async () => {
    const made = await createLock('eski şifre', ITERATIONS);
    const pkcs8 = (await openWithPassword(made.record, 'eski şifre'))!;
    const changed: LockRecord = { ...made.record, pw: await rewrapPassword(made.record, 'yeni şifre', ITERATIONS, pkcs8) };
    expect(changed.pw.salt).not.toBe(made.record.pw.salt);
    expect(await openWithPassword(changed, 'eski şifre')).toBeNull();
    expect(await openWithPassword(changed, 'yeni şifre')).toEqual(pkcs8);
    expect(await openWithRecoveryKey(changed, made.recoveryKey)).toEqual(pkcs8);
  });

  it.each([
    [0, false],
    [-5, false],
    [1.5, false],
    [20_000_001, false],
    [Number.NaN, false],
    [1, true],
    [20_000_000, true],
  ])('a stored iteration count of %s may be used: %s', (iter, usable) => {
    expect(validIterations(iter)).toBe(usable);
  });

  it('a record whose iteration count is out of range does not open, even with the right password', async () => {
    const made = await createLock('doğru şifre', ITERATIONS);
    for (const iter of [0, 20_000_001, 2.5]) expect(await openWithPassword({ ...made.record, pw: { ...made.record.pw, iter } }, 'doğru şifre')).toBeNull();
    const { iter: _dropped, ...withoutIter } = made.record.pw;
    expect(await openWithPassword({ ...made.record, pw: withoutIter }, 'doğru şifre')).toBeNull();
  });

  it('imports private keys unextractable and zeroes the bytes they came from', async () => {
    const pkcs8 = base64ToBytes(vectors.lock.privateKey);
    const key = await importPrivateKey(pkcs8);
    expect(key.extractable).toBe(false);
    expect(pkcs8.every((byte) => byte === 0)).toBe(true);
    await expect(crypto.subtle.exportKey('pkcs8', key)).rejects.toThrow();
  });
});

describe('recovery key input', () => {
  const key = vectors.lock.recoveryKey;
  const secret = hex(vectors.lock.recoverySecret);
  const plain = key.replace(/-/g, '');

  it.each([
    ['as shown', key],
    ['lower case with spaces', key.toLowerCase().replace(/-/g, ' ')],
    ['without separators', plain],
    ['with O for 0 and L or I for 1', plain.replace(/0/g, 'O').replace(/1/g, (_, at: number) => (at % 2 ? 'L' : 'i'))],
    ['with stray punctuation', ` ${key.replace(/-/g, '.')}\n`],
  ])('is accepted %s', (_case, typed) => {
    expect(parseRecoveryKey(typed)).toEqual(secret);
  });

  it.each([
    ['31 characters', plain.slice(1)],
    ['33 characters', `${plain}0`],
    ['a U', `U${plain.slice(1)}`],
    ['empty', ''],
  ])('is refused with %s', async (_case, typed) => {
    expect(parseRecoveryKey(typed)).toBeNull();
    expect(await openWithRecoveryKey(record, typed)).toBeNull();
  });
});

describe('sealed boxes', () => {
  it('refuses a small box changed at any single byte, a short box and another version', async () => {
    const made = await createLock('kutu şifresi', ITERATIONS);
    const raw = base64ToBytes(made.record.pub);
    const box = await seal(await importPublicKey(raw), raw, Uint8Array.of(42, 7));
    expect(box.length).toBe(MIN_SEALED_BOX + 2);
    expect(await open(made.key, raw, box)).toEqual(Uint8Array.of(42, 7));
    for (let at = 0; at < box.length; at++) {
      const tampered = box.slice();
      tampered[at] ^= 0x01;
      expect(await open(made.key, raw, tampered), `byte ${at}`).toBeNull();
    }
    expect(await open(made.key, raw, box.subarray(0, MIN_SEALED_BOX - 1))).toBeNull();
    const empty = await seal(await importPublicKey(raw), raw, new Uint8Array());
    expect(empty.length).toBe(MIN_SEALED_BOX);
    expect(await open(made.key, raw, empty)).toEqual(new Uint8Array());
  });

  it('does not open with another lock key', async () => {
    const [a, b] = [await createLock('birinci şifre', ITERATIONS), await createLock('ikinci şifre', ITERATIONS)];
    const raw = base64ToBytes(a.record.pub);
    const box = await seal(await importPublicKey(raw), raw, Uint8Array.of(1));
    expect(await open(b.key, raw, box)).toBeNull();
    expect(await open(b.key, base64ToBytes(b.record.pub), box)).toBeNull();
  });
});
