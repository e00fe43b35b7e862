import { ApiError } from './ApiError';
import { base64ToBytes, bytesToBase64 } from './base64';
import { LOCKED } from './FileCodec';
import { SEALED_MARK } from './folderLayout';
import { decodeFrame, encodeFrame } from './frame';
import { sealedTextLock, type LockRecord } from './lockBookkeeping';
import { importPrivateKey, importPublicKey, open, seal } from './lockCrypto';
import { createLock, openWithPassword, openWithRecoveryKey, type NewLock } from './lockKeys';
import { headerLock, sealedPayloadBox, type LockKeyring, type OpenedFile } from './LockKeyring';

/** Prefix of a sealed title or name: `k1:<lock id>:<base64 of a sealed box of the UTF-8 text>`. */
export const SEALED_TEXT_PREFIX = 'k1:';

const encoder = new TextEncoder();
const strictDecoder = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });

function unknownLock(): ApiError {
  return new ApiError(404, 'bulunamadi', 'Kilit kaydı bulunamadı.');
}

/**
 * The keys of open locks, on Web Crypto. Opening a lock (password, recovery key, or a removed
 * lock's stored key) holds its private key, imported for key agreement only and never
 * extractable, until {@link close}. Sealing needs only a lock's public key, so it works for
 * closed locks too. Plaintexts of sealed titles are cached while their lock is open.
 */
export class Keyring implements LockKeyring {
  readonly canLock = true;
  private readonly keys = new Map<string, CryptoKey>();
  private readonly pubs = new Map<string, { text: string; raw: Uint8Array; key: CryptoKey }>();
  private readonly texts = new Map<string, string>();

  /** `records` answers the tree's current lock records. */
  constructor(private readonly records: () => LockRecord[]) {}

  private record(lockId: string): LockRecord | undefined {
    const key = lockId.toLowerCase();
    return this.records().find((record) => record.id.toLowerCase() === key);
  }

  isOpen(lockId: string): boolean {
    return this.keys.has(lockId.toLowerCase());
  }

  createLock(password: string, iterations: number): Promise<NewLock> {
    return createLock(password, iterations);
  }

  adopt(lockId: string, key: CryptoKey): void {
    this.keys.set(lockId.toLowerCase(), key);
  }

  async adoptBytes(lockId: string, pkcs8: Uint8Array): Promise<void> {
    this.adopt(lockId, await importPrivateKey(pkcs8));
  }

  async privateKeyByPassword(lockId: string, password: string): Promise<Uint8Array | null> {
    const record = this.record(lockId);
    return record ? openWithPassword(record, password) : null;
  }

  async privateKeyByRecovery(lockId: string, typed: string): Promise<Uint8Array | null> {
    const record = this.record(lockId);
    return record ? openWithRecoveryKey(record, typed) : null;
  }

  async unlock(lockId: string, password: string): Promise<boolean> {
    const pkcs8 = await this.privateKeyByPassword(lockId, password);
    if (!pkcs8) return false;
    try {
      await this.adoptBytes(lockId, pkcs8);
      return true;
    } catch {
      return false;
    } finally {
      pkcs8.fill(0);
    }
  }

  close(lockId: string): void {
    const key = lockId.toLowerCase();
    this.keys.delete(key);
    for (const sealed of [...this.texts.keys()]) {
      const lock = sealedTextLock(sealed);
      if (lock !== null && lock.toLowerCase() === key) this.texts.delete(sealed);
    }
  }

  async adoptRemoved(): Promise<void> {
    for (const record of this.records()) {
      if (record.open === undefined || this.isOpen(record.id)) continue;
      try {
        await this.adoptBytes(record.id, base64ToBytes(record.open));
      } catch {
        // A malformed stored key leaves that lock's files as they are.
      }
    }
  }

  /** The lock's public key, imported once per `pub` text. */
  private async publicKey(lockId: string): Promise<{ raw: Uint8Array; key: CryptoKey } | null> {
    const record = this.record(lockId);
    if (!record) return null;
    const id = lockId.toLowerCase();
    const cached = this.pubs.get(id);
    if (cached && cached.text === record.pub) return cached;
    try {
      const raw = base64ToBytes(record.pub);
      const entry = { text: record.pub, raw, key: await importPublicKey(raw) };
      this.pubs.set(id, entry);
      return entry;
    } catch {
      return null;
    }
  }

  async sealBytes(lockId: string, bytes: Uint8Array): Promise<Uint8Array> {
    const pub = await this.publicKey(lockId);
    if (!pub) throw unknownLock();
    return seal(pub.key, pub.raw, bytes);
  }

  async openBytes(lockId: string, box: Uint8Array): Promise<Uint8Array | null | typeof LOCKED> {
    const key = this.keys.get(lockId.toLowerCase());
    if (!key) return LOCKED;
    const pub = await this.publicKey(lockId);
    return pub ? open(key, pub.raw, box) : null;
  }

  async sealFile(lockId: string, frame: Uint8Array): Promise<Uint8Array> {
    const box = await this.sealBytes(lockId, frame);
    const payload = new Uint8Array(SEALED_MARK.length + box.length);
    payload.set(SEALED_MARK);
    payload.set(box, SEALED_MARK.length);
    return encodeFrame({ kilit: lockId }, payload);
  }

  async openFile(bytes: Uint8Array): Promise<OpenedFile | null | typeof LOCKED> {
    const outer = decodeFrame(bytes);
    if (!outer) return null;
    const lock = headerLock(outer.meta);
    if (lock === null) return { ...outer, lock: null };
    const box = sealedPayloadBox(outer.data);
    if (!box) return null;
    const plain = await this.openBytes(lock, box);
    if (plain === null || plain === LOCKED) return plain;
    const inner = decodeFrame(plain);
    return inner ? { ...inner, lock } : null;
  }

  async sealText(lockId: string, text: string): Promise<string> {
    const box = await this.sealBytes(lockId, encoder.encode(text));
    const sealed = `${SEALED_TEXT_PREFIX}${lockId}:${bytesToBase64(box)}`;
    if (this.isOpen(lockId)) this.texts.set(sealed, text);
    return sealed;
  }

  readText(sealed: string): string | null {
    return this.texts.get(sealed) ?? null;
  }

  /** The plaintext of a sealed text whose lock is open, or null. */
  private async openText(sealed: string): Promise<string | null> {
    const lock = sealedTextLock(sealed);
    if (lock === null || !this.isOpen(lock)) return null;
    let box: Uint8Array;
    try {
      box = base64ToBytes(sealed.slice(SEALED_TEXT_PREFIX.length + lock.length + 1));
    } catch {
      return null;
    }
    const plain = await this.openBytes(lock, box);
    if (plain === null || plain === LOCKED) return null;
    try {
      return strictDecoder.decode(plain);
    } catch {
      return null;
    }
  }

  async warm(sealed: string[]): Promise<void> {
    // All at once: the crypto runs off the main thread, and opening a section waits for its titles.
    const waiting = [...new Set(sealed)].filter((text) => !this.texts.has(text));
    const opened = await Promise.all(waiting.map((text) => this.openText(text)));
    waiting.forEach((text, i) => {
      const plain = opened[i];
      if (plain !== null) this.texts.set(text, plain);
    });
  }
}
