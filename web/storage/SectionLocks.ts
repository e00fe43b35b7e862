import type { Ok } from './apiRoutes';
import { ApiError } from './ApiError';
import { bytesToBase64 } from './base64';
import type { LivePages } from './LivePages';
import type { LockRecord } from './lockBookkeeping';
import type { LockKeyring } from './LockKeyring';
import { rewrapPassword } from './lockKeys';
import type { NotesTree } from './NotesTree';
import type { Settler } from './Settler';
import { notFound } from './treeErrors';
import { sameId } from './uuid';

/** Shortest and longest password of a lock. */
export const PASSWORD_MIN = 6;
export const PASSWORD_MAX = 200;

/** What the lock operations need of the notes service. */
export interface LockHost {
  readonly ready: Promise<unknown>;
  readonly keyring: LockKeyring;
  readonly tree: NotesTree;
  readonly pages: LivePages;
  readonly settler: Settler;
  /** PBKDF2 iterations of new password boxes. */
  lockIterations(): number;
  /** Everything cached from the lock's pages (summaries, snapshot headers) goes; listeners hear of it. */
  lockClosed(lockId: string, pageIds: string[]): void;
  notifyTree(): void;
}

const wrongPassword = (message = 'Şifre yanlış.') => new ApiError(403, 'yanlis_sifre', message);
const noLock = () => new ApiError(404, 'kilit_yok', 'Bu bölümün şifresi yok.');

/** The password of a request: text of 6 to 200 characters (code points: an emoji is one). */
export function checkPassword(value: unknown): string {
  const length = typeof value === 'string' ? [...value].length : 0;
  if (typeof value !== 'string' || length < PASSWORD_MIN) throw new ApiError(400, 'kisa_sifre', 'Şifre en az 6 karakter olmalı.');
  if (length > PASSWORD_MAX) throw new ApiError(400, 'gecersiz_istek', 'Şifre çok uzun.');
  return value;
}

/**
 * Setting, opening, closing, re-passwording and removing the locks of top-level sections. A lock
 * is set in two steps so that its recovery key is shown before anything is sealed; the first
 * step's lock lives only in memory. Every operation that changes what gets sealed flushes the
 * open pages first, so no page is written under the old state afterwards.
 */
export class SectionLocks {
  private pending: { sectionId: string; record: LockRecord; key: CryptoKey } | null = null;

  constructor(private readonly host: LockHost) {}

  /** The section for setting a lock: in the tree view, top-level and without a lock. */
  private lockable(sectionId: string): void {
    const { tree } = this.host;
    const section = tree.tree().sections.find((row) => sameId(row.id, sectionId));
    if (!section) throw notFound('Bölüm');
    if (section.parentId !== null) throw new ApiError(400, 'gecersiz_istek', 'Şifre yalnız bölüme konabilir.');
    if (tree.sectionLock(section.id) !== null) throw new ApiError(409, 'kilit_var', 'Bu bölümün zaten bir şifresi var.');
  }

  /** The record of the section's lock. */
  private lockOf(sectionId: string): LockRecord {
    const { tree } = this.host;
    const lockId = tree.sectionLock(sectionId);
    const record = lockId === null ? undefined : tree.locks().find((lock) => sameId(lock.id, lockId));
    if (!record) throw noLock();
    return record;
  }

  /** `{password}` makes the lock and answers its recovery key; `{confirm: true}` then puts it on the section. */
  async set(sectionId: string, body: Record<string, unknown>): Promise<{ recoveryKey: string } | Ok> {
    await this.host.ready;
    this.lockable(sectionId);
    if (body.confirm !== true) {
      const password = checkPassword(body.password);
      const made = await this.host.keyring.createLock(password, this.host.lockIterations());
      this.pending = { sectionId, record: made.record, key: made.key };
      return { recoveryKey: made.recoveryKey };
    }
    const pending = this.pending;
    if (!pending || !sameId(pending.sectionId, sectionId)) throw new ApiError(409, 'kilit_hazir_degil', 'Önce şifreyi yaz.');
    this.pending = null;
    const { keyring, tree, settler } = this.host;
    await this.host.pages.flushAll();
    keyring.adopt(pending.record.id, pending.key);
    try {
      await tree.setLock(sectionId, pending.record, await settler.imagesForNewLock(sectionId, pending.record.id));
    } catch (error) {
      keyring.close(pending.record.id);
      throw error;
    }
    await settler.run(true).catch((error) => console.warn('[yerel] kilit uygulanırken:', error));
    this.host.notifyTree();
    return { ok: true };
  }

  /** `{password}` opens the lock; `{recoveryKey, newPassword}` opens it and sets a new password. */
  async unlock(sectionId: string, body: Record<string, unknown>): Promise<Ok> {
    await this.host.ready;
    const record = this.lockOf(sectionId);
    const { keyring, tree } = this.host;
    if (body.recoveryKey !== undefined) {
      const password = checkPassword(body.newPassword);
      const pkcs8 = typeof body.recoveryKey === 'string' ? await keyring.privateKeyByRecovery(record.id, body.recoveryKey) : null;
      if (!pkcs8) throw new ApiError(403, 'yanlis_anahtar', 'Kurtarma anahtarı yanlış.');
      try {
        await tree.setLockPassword(record.id, await rewrapPassword(record, password, this.host.lockIterations(), pkcs8));
        await keyring.adoptBytes(record.id, pkcs8);
      } finally {
        pkcs8.fill(0);
      }
    } else {
      const password = typeof body.password === 'string' ? body.password : '';
      if (!(await keyring.unlock(record.id, password))) throw wrongPassword();
    }
    await this.afterOpening();
    return { ok: true };
  }

  private async afterOpening(): Promise<void> {
    const { keyring, tree, settler, pages } = this.host;
    settler.forgetBlocked();
    await keyring.warm(tree.sealedTexts());
    for (const page of pages.all()) await page.file.retrySealed().catch(() => undefined);
    // In the background: the files are already readable, and the user waits for the section.
    settler.run().catch((error) => console.warn('[yerel] kilit açılırken:', error));
    this.host.notifyTree();
  }

  /** Closes the section's lock when it is open. */
  async closeSection(sectionId: string): Promise<Ok> {
    await this.host.ready;
    const lockId = this.host.tree.sectionLock(sectionId);
    if (lockId !== null && this.host.keyring.isOpen(lockId)) {
      await this.close(lockId);
      this.host.notifyTree();
    }
    return { ok: true };
  }

  /** Closes every open lock of the top-level sections in the tree view. */
  async closeAll(): Promise<Ok & { closed: number }> {
    await this.host.ready;
    const { tree, keyring } = this.host;
    const open = new Map<string, string>();
    for (const section of tree.tree().sections) {
      if (section.parentId !== null) continue;
      const lockId = tree.sectionLock(section.id);
      if (lockId !== null && keyring.isOpen(lockId)) open.set(lockId.toLowerCase(), lockId);
    }
    for (const lockId of open.values()) await this.close(lockId);
    if (open.size > 0) this.host.notifyTree();
    return { ok: true, closed: open.size };
  }

  /**
   * Closes a lock: its open pages are saved and their content times stored while the key is still
   * held, then the key and everything opened with it are dropped.
   */
  private async close(lockId: string): Promise<void> {
    const { tree, pages, keyring } = this.host;
    const lockPages = [...tree.lockedPages()].filter(([, lock]) => sameId(lock, lockId)).map(([id]) => id);
    const inside = new Set(lockPages.map((id) => id.toLowerCase()));
    for (const page of pages.all()) {
      if (!inside.has(page.pageId.toLowerCase())) continue;
      try {
        await page.loaded;
        await page.flush();
        await page.touchContent(true);
      } catch {
        // A page that never loaded has nothing to save.
      }
    }
    keyring.close(lockId);
    this.host.lockClosed(lockId, lockPages);
  }

  /** `{password, newPassword}`: the lock's private key wrapped again under the new password. */
  async changePassword(sectionId: string, body: Record<string, unknown>): Promise<Ok> {
    await this.host.ready;
    const record = this.lockOf(sectionId);
    const password = checkPassword(body.newPassword);
    const pkcs8 = await this.host.keyring.privateKeyByPassword(record.id, typeof body.password === 'string' ? body.password : '');
    if (!pkcs8) throw wrongPassword('Şimdiki şifre yanlış.');
    try {
      await this.host.tree.setLockPassword(record.id, await rewrapPassword(record, password, this.host.lockIterations(), pkcs8));
    } finally {
      pkcs8.fill(0);
    }
    return { ok: true };
  }

  /**
   * `{password}`: removes the lock. Its record keeps the private key, so that every device can
   * still open what was sealed with it while settle passes make it plain.
   */
  async remove(sectionId: string, body: Record<string, unknown>): Promise<Ok> {
    await this.host.ready;
    const record = this.lockOf(sectionId);
    const { keyring, tree, settler, pages } = this.host;
    const pkcs8 = await keyring.privateKeyByPassword(record.id, typeof body.password === 'string' ? body.password : '');
    if (!pkcs8) throw wrongPassword();
    try {
      const openKey = bytesToBase64(pkcs8);
      await keyring.adoptBytes(record.id, pkcs8.slice());
      settler.forgetBlocked();
      await keyring.warm(tree.sealedTexts());
      await pages.flushAll();
      settler.addStrays([...tree.lockedPages()].filter(([, lock]) => sameId(lock, record.id)).map(([id]) => id));
      await tree.removeLock(sectionId, record.id, openKey);
    } finally {
      pkcs8.fill(0);
    }
    await settler.run(true).catch((error) => console.warn('[yerel] şifre kaldırılırken:', error));
    this.host.notifyTree();
    return { ok: true };
  }
}
