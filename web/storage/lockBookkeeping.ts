import { ApiError } from './ApiError';
import type { TreeCore } from './TreeCore';
import { badRequest, notFound } from './treeErrors';
import { idKey, type PageRecord, type SectionRecord } from './treeRecords';

/** A key wrapped with AES-GCM: base64 of the salt, IV and ciphertext with its tag. */
export interface SealedBox {
  salt: string;
  iv: string;
  ct: string;
}

/** A section lock as the tree stores it (`pw` and `rec` are kept as JSON text). */
export interface LockRecord {
  id: string;
  /** Base64 of the lock's raw P-256 public key. */
  pub: string;
  /** The private key wrapped under the password, with its PBKDF2 iteration count. */
  pw: SealedBox & { iter?: number };
  /** The private key wrapped under the recovery secret. */
  rec: SealedBox;
  createdAt: string;
  /** Set only once the lock was removed: base64 of the private key, so every device can still convert. */
  open?: string;
}

/** A page title or sub-section name stored otherwise than its lock requires. */
export interface MisplacedText {
  kind: 'page' | 'section';
  id: string;
  /** The lock it belongs under, or null for none. */
  lock: string | null;
  /** The plain field as stored. */
  plain: string;
  /** The sealed field as stored, or empty. */
  sealed: string;
}

/** A misplaced text with what to store instead: its sealed form, or its plaintext. */
export type TextChange = MisplacedText & { store: { sealed: string } | { plain: string } };

function parseBox(text: unknown): (SealedBox & { iter?: number }) | null {
  if (typeof text !== 'string') return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return null;
  const { salt, iv, ct, iter } = value as Record<string, unknown>;
  if (typeof salt !== 'string' || typeof iv !== 'string' || typeof ct !== 'string') return null;
  if (iter !== undefined && typeof iter !== 'number') return null;
  return iter === undefined ? { salt, iv, ct } : { salt, iv, ct, iter };
}

const lockCache = new WeakMap<TreeCore, { version: number; locks: LockRecord[] }>();

/** Every well-formed lock record; cached until the document next changes. */
export function locks(tree: TreeCore): LockRecord[] {
  const cached = lockCache.get(tree);
  if (cached && cached.version === tree.version) return cached.locks;
  const found: LockRecord[] = [];
  for (const raw of tree.records().locks.values()) {
    const pw = parseBox(raw.pw);
    const rec = parseBox(raw.rec);
    if (!pw || !rec || typeof raw.pub !== 'string') continue;
    const record: LockRecord = { id: raw.id, pub: raw.pub, pw, rec: { salt: rec.salt, iv: rec.iv, ct: rec.ct }, createdAt: typeof raw.createdAt === 'string' ? raw.createdAt : '' };
    if (typeof raw.open === 'string' && raw.open !== '') record.open = raw.open;
    found.push(record);
  }
  lockCache.set(tree, { version: tree.version, locks: found });
  return found;
}

/** The lock id a sealed text (`k1:<lock>:<box>`) names, or null when it is not of that form. */
export function sealedTextLock(sealed: string): string | null {
  if (!sealed.startsWith('k1:')) return null;
  const end = sealed.indexOf(':', 3);
  const lock = end < 0 ? '' : sealed.slice(3, end);
  return lock === '' ? null : lock;
}

/** Page id → lock for every page (trash included) whose section has a lock. */
export function lockedPages(tree: TreeCore): Map<string, string> {
  const records = tree.records();
  const result = new Map<string, string>();
  for (const page of records.pages) {
    const lock = tree.sectionLock(page.sectionId, records);
    if (lock !== null) result.set(page.id, lock);
  }
  return result;
}

/** How many top-level sections outside the trash are closed. */
export function closedSections(tree: TreeCore): number {
  const records = tree.records();
  return records.sections.filter((section) => section.parentId === null && section.deletedAt === null && tree.sectionClosed(section.id, records)).length;
}

/** Every sealed title and sub-section name. */
export function sealedTexts(tree: TreeCore): string[] {
  const records = tree.records();
  return [...records.pages.map((page) => page.titleEnc), ...records.sections.map((section) => section.nameEnc)].filter((text) => text !== '');
}

function misplaced(lock: string | null, plain: string, sealed: string): boolean {
  if (lock === null) return sealed !== '';
  if (plain !== '') return true;
  const sealedFor = sealed === '' ? null : sealedTextLock(sealed);
  return sealed !== '' && (sealedFor === null || idKey(sealedFor) !== idKey(lock));
}

/**
 * Every page title and sub-section name whose storage does not match its lock: plain text (or
 * text sealed for another lock) under a lock, sealed text without one. Top-level section names
 * are never sealed.
 */
export function misplacedTexts(tree: TreeCore): MisplacedText[] {
  const records = tree.records();
  const found: MisplacedText[] = [];
  for (const page of records.pages) {
    const lock = tree.sectionLock(page.sectionId, records);
    if (misplaced(lock, page.title, page.titleEnc)) found.push({ kind: 'page', id: page.id, lock, plain: page.title, sealed: page.titleEnc });
  }
  for (const section of records.sections) {
    if (section.parentId === null) continue;
    const lock = tree.sectionLock(section.id, records);
    if (misplaced(lock, section.name, section.nameEnc)) found.push({ kind: 'section', id: section.id, lock, plain: section.name, sealed: section.nameEnc });
  }
  return found;
}

/**
 * Stores the given texts in one commit, each only when its record still holds exactly the values
 * the change was computed from (another change meanwhile wins).
 */
export function applyTexts(tree: TreeCore, changes: TextChange[]): Promise<void> {
  return tree.commit((records) => {
    for (const change of changes) {
      const record: PageRecord | SectionRecord | undefined = change.kind === 'page' ? records.page(change.id) : records.section(change.id);
      if (!record) continue;
      const [plainKey, sealedKey] = change.kind === 'page' ? ['title', 'titleEnc'] : ['name', 'nameEnc'];
      const plain = 'title' in record ? record.title : record.name;
      const sealed = 'titleEnc' in record ? record.titleEnc : record.nameEnc;
      if (plain !== change.plain || sealed !== change.sealed) continue;
      const stored = tree.fields(change.kind === 'page' ? tree.maps.pages : tree.maps.sections, record.id);
      if ('sealed' in change.store) {
        stored.set(plainKey, '');
        stored.set(sealedKey, change.store.sealed);
      } else {
        stored.set(plainKey, change.store.plain);
        if (stored.has(sealedKey)) stored.delete(sealedKey);
      }
    }
  });
}

/**
 * Page id → lock for every page (trash included) whose top-level section still names a lock that
 * was removed: such pages may keep files sealed with it until they are converted.
 */
export function removedLockPages(tree: TreeCore): Map<string, string> {
  const records = tree.records();
  const removed = new Set(locks(tree).filter((record) => record.open !== undefined).map((record) => idKey(record.id)));
  const result = new Map<string, string>();
  if (removed.size === 0) return result;
  for (const page of records.pages) {
    const section = records.section(page.sectionId);
    const top = section && section.parentId !== null ? records.section(section.parentId) : section;
    if (top?.lockId && removed.has(idKey(top.lockId))) result.set(page.id, top.lockId);
  }
  return result;
}

/**
 * Puts a new lock on a top-level section outside the trash that has none, recording in the same
 * commit the images (id → lock) that must from now on be stored sealed: once the lock is stored,
 * whatever settles it later finds that work in the tree, even after an interruption.
 */
export function setLock(tree: TreeCore, sectionId: string, record: LockRecord, images: Record<string, string> = {}): Promise<void> {
  return tree.commit((records) => {
    const section = records.section(sectionId);
    if (!section || section.deletedAt !== null) throw notFound('Bölüm');
    if (section.parentId !== null) throw badRequest('Şifre yalnız bölüme konabilir.');
    if (tree.sectionLock(section.id, records) !== null) throw new ApiError(409, 'kilit_var', 'Bu bölümün zaten bir şifresi var.');
    const values: Record<string, unknown> = {
      pub: record.pub,
      pw: JSON.stringify(record.pw),
      rec: JSON.stringify(record.rec),
      createdAt: record.createdAt,
    };
    if (record.open !== undefined) values.open = record.open;
    tree.insert(tree.maps.locks, record.id, values);
    tree.fields(tree.maps.sections, section.id).set('lockId', record.id);
    for (const [image, lock] of Object.entries(images)) tree.maps.sealedImages.set(image, lock);
  });
}

/** Replaces the password box of a lock. */
export function setLockPassword(tree: TreeCore, lockId: string, pw: LockRecord['pw']): Promise<void> {
  return tree.commit((records) => {
    const raw = records.locks.get(idKey(lockId));
    if (!raw) throw notFound('Kilit');
    tree.fields(tree.maps.locks, raw.id).set('pw', JSON.stringify(pw));
  });
}

/**
 * Marks a lock removed: its record keeps the private key in `open`, so that it no longer counts
 * for the section. The section keeps naming it, which tells every device's settle passes which
 * pages may still hold files sealed with it; a new lock on the section replaces that name.
 */
export function removeLock(tree: TreeCore, sectionId: string, lockId: string, openKey: string): Promise<void> {
  return tree.commit((records) => {
    const section = records.section(sectionId);
    const raw = records.locks.get(idKey(lockId));
    if (!section || !raw) throw notFound('Bölüm');
    tree.fields(tree.maps.locks, raw.id).set('open', openKey);
  });
}

/** Image id → lock for every image stored sealed. */
export function sealedImages(tree: TreeCore): Map<string, string> {
  const result = new Map<string, string>();
  tree.maps.sealedImages.forEach((lock, id) => {
    if (typeof lock === 'string') result.set(id, lock);
  });
  return result;
}

/** Drops the `remove` ids from the sealed images and records the `add` pairs; commits only when that changes something. */
export async function markImages(tree: TreeCore, add: Record<string, string>, remove: string[]): Promise<void> {
  const map = tree.maps.sealedImages;
  const dropping = remove.filter((id) => map.has(id));
  const adding = Object.entries(add).filter(([id, lock]) => map.get(id) !== lock || dropping.includes(id));
  if (dropping.length === 0 && adding.length === 0) return;
  await tree.commit(() => {
    for (const id of dropping) map.delete(id);
    for (const [id, lock] of adding) map.set(id, lock);
  });
}
