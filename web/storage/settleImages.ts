import { LOCKED } from './FileCodec';
import type { FolderStorage, StorageEntry } from './FolderStorage';
import { SEALED_IMAGE_SUFFIX } from './folderLayout';
import { encodeFrame, frameLock } from './frame';
import type { ImageFiles } from './ImageStore';
import { IMAGE_TYPES } from './imageName';
import type { LockKeyring } from './LockKeyring';
import type { NotesTree } from './NotesTree';
import type { PageSummary } from './PageSummary';
import { sameId } from './uuid';

const OCTET_STREAM = 'application/octet-stream';

/** What settling images needs of the notes service. */
export interface ImageSettleHost {
  readonly storage: FolderStorage;
  readonly keyring: LockKeyring;
  readonly tree: NotesTree;
  listImages(): Promise<ImageFiles>;
  summaries(pageIds: Iterable<string>): Promise<Map<string, PageSummary>>;
}

/**
 * Makes an image plain again: done when a plain file exists; else its sealed file is opened and
 * the picture written under the plain name. The sealed file stays. False while it cannot be opened.
 */
async function makePlain(host: ImageSettleHost, files: ImageFiles, id: string): Promise<boolean> {
  if (files.plain.has(id)) return true;
  const sealed = files.sealed.get(id);
  if (!sealed) return false;
  const bytes = await host.storage.read(sealed.path);
  const opened = bytes && (await host.keyring.openFile(bytes));
  if (!opened || opened === LOCKED) return false;
  const plainPath = sealed.path.slice(0, -SEALED_IMAGE_SUFFIX.length);
  files.plain.set(id, await host.storage.write(plainPath, opened.data));
  return true;
}

/** Seals a plain image for its lock (unless a sealed file with that lock is there) and removes the plain file. */
async function sealPlain(host: ImageSettleHost, files: ImageFiles, id: string, lock: string, plain: StorageEntry): Promise<void> {
  const sealedPath = `${plain.path}${SEALED_IMAGE_SUFFIX}`;
  const existing = files.sealed.has(id) ? await host.storage.read(files.sealed.get(id)!.path) : null;
  const existingLock = existing ? frameLock(existing) : null;
  if (!(typeof existingLock === 'string' && sameId(existingLock, lock))) {
    const bytes = await host.storage.read(plain.path);
    if (!bytes) return;
    const ext = plain.path.slice(plain.path.lastIndexOf('.')).toLowerCase();
    const inner = encodeFrame({ tur: IMAGE_TYPES[ext] ?? OCTET_STREAM }, bytes);
    files.sealed.set(id, await host.storage.write(sealedPath, await host.keyring.sealFile(lock, inner)));
  }
  await host.storage.remove(plain.path);
  files.plain.delete(id);
}

/**
 * Which images pages under a lock show that no readable page without a lock shows (these are
 * public): image id → lock for those not yet recorded under that lock, and the public ones.
 * `locked` maps lower-cased page ids to their lock; pages of closed locks are not read.
 */
async function sealingPlan(host: ImageSettleHost, locked: Map<string, string>): Promise<{ add: Record<string, string>; publicImages: Set<string> }> {
  const { tree, keyring } = host;
  const readable = tree.pageRows().filter((page) => {
    const lock = locked.get(page.id.toLowerCase());
    return lock === undefined || keyring.isOpen(lock);
  });
  const summaries = await host.summaries(readable.map((page) => page.id));
  const shown = (id: string) => summaries.get(id)?.images ?? [];
  const publicImages = new Set<string>();
  for (const page of readable) if (!locked.has(page.id.toLowerCase())) for (const image of shown(page.id)) publicImages.add(image);
  const recorded = tree.sealedImages();
  const add: Record<string, string> = {};
  for (const page of readable) {
    const lock = locked.get(page.id.toLowerCase());
    if (lock === undefined) continue;
    for (const image of shown(page.id)) {
      const current = recorded.get(image);
      if (!publicImages.has(image) && !(current !== undefined && sameId(current, lock))) add[image] = lock;
    }
  }
  return { add, publicImages };
}

/** Lower-cased page id → lock of every page under a lock now. */
function lockedNow(tree: NotesTree): Map<string, string> {
  const locked = new Map<string, string>();
  for (const [id, lock] of tree.lockedPages()) locked.set(id.toLowerCase(), lock);
  return locked;
}

/**
 * The images to record as sealed when the top-level section `sectionId` gets the lock `lockId`:
 * worked out before the lock is stored (its key held), so that the lock and this work are
 * recorded in one commit.
 */
export async function imagesForNewLock(host: ImageSettleHost, sectionId: string, lockId: string): Promise<Record<string, string>> {
  const { tree } = host;
  const records = tree.records();
  const locked = lockedNow(tree);
  for (const page of records.pages) {
    const section = records.section(page.sectionId);
    if (section && (sameId(section.id, sectionId) || (section.parentId !== null && sameId(section.parentId, sectionId)))) locked.set(page.id.toLowerCase(), lockId);
  }
  return (await sealingPlan(host, locked)).add;
}

/**
 * Works out again which images must be sealed under which lock: those shown only by pages of open
 * locks. Images recorded as sealed that a page without a lock shows are made plain again.
 */
export async function recomputeSealedImages(host: ImageSettleHost): Promise<void> {
  const { tree } = host;
  const files = await host.listImages();
  const { add, publicImages } = await sealingPlan(host, lockedNow(tree));
  const remove: string[] = [];
  for (const image of tree.sealedImages().keys()) {
    if (publicImages.has(image) && (await makePlain(host, files, image))) remove.push(image);
  }
  await tree.markImages(add, remove);
}

/**
 * Images follow their records: every image recorded as sealed is sealed under its lock (its plain
 * file removed), or made plain again when that lock was removed. Failures are logged per image.
 */
export async function settleImages(host: ImageSettleHost): Promise<void> {
  const files = await host.listImages();
  const { tree } = host;
  const removedLocks = new Set(tree.locks().filter((record) => record.open !== undefined).map((record) => record.id.toLowerCase()));
  const unrecord: string[] = [];
  for (const [id, lock] of tree.sealedImages()) {
    try {
      if (removedLocks.has(lock.toLowerCase())) {
        if (await makePlain(host, files, id)) unrecord.push(id);
        continue;
      }
      const plain = files.plain.get(id);
      if (plain) await sealPlain(host, files, id, lock, plain);
    } catch (error) {
      console.warn('[yerel] resim mühürlenemedi:', id, error);
    }
  }
  if (unrecord.length > 0) await tree.markImages({}, unrecord);
}
