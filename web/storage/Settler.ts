import { LOCKED } from './FileCodec';
import { entrySignature, type FolderStorage, type StorageEntry } from './FolderStorage';
import { DOC_SUFFIX, HISTORY_DIR, PAGES_DIR, TREE_DIR } from './folderLayout';
import { encodeFrame, frameLock, NOT_A_FRAME } from './frame';
import type { LivePages } from './LivePages';
import type { TextChange } from './lockBookkeeping';
import type { LockKeyring } from './LockKeyring';
import type { NotesTree } from './NotesTree';
import { holdsPlainCopies } from './plainTreeCopies';
import { sameBytes } from './sameBytes';
import { scrubTreeFiles } from './scrubTreeFiles';
import { imagesForNewLock, recomputeSealedImages, settleImages, type ImageSettleHost } from './settleImages';

/** What settling needs of the notes service. */
export interface SettleHost extends ImageSettleHost {
  readonly storage: FolderStorage;
  readonly ready: Promise<unknown>;
  readonly keyring: LockKeyring;
  readonly tree: NotesTree;
  readonly pages: LivePages;
  isFrozen(): boolean;
  device(): string;
  /** A file was rewritten with the same content in another form. */
  fileRewritten(before: StorageEntry, after: StorageEntry): void;
  notifyTree(): void;
}

/**
 * Brings what is stored in line with the locks: every title and sub-section name, page file,
 * snapshot and image of a locked section sealed with its lock, everything else plain. Passes run
 * one at a time. A file is read again only when its signature (size, time, and the lock it should
 * have) changed since it was last checked; files sealed with a closed lock wait for its opening.
 *
 * Every pass works from what the tree records, so that work cut short (the program ended in the
 * middle of setting or removing a lock) is finished by the next pass on any device: page files
 * follow their page's lock, and the pages of removed locks are checked for files still sealed;
 * images follow `sealedImages`, which setting a lock fills in its own commit; and tree files that
 * still hold a plain copy of a sealed title are written again.
 */
export class Settler {
  /** Lower-cased ids of pages whose files may be sealed with another lock than the page's. */
  private strays = new Set<string>();
  /** Path → `<size>:<mtime>:<lock>` of the version found in the form it should have. */
  private readonly checked = new Map<string, string>();
  /** Paths sealed with a lock that was closed when they were last tried. */
  private readonly blocked = new Set<string>();
  /** Tree file path → signature of the version found holding no plain copy of a sealed text. */
  private readonly treeFilesChecked = new Map<string, string>();
  private chain: Promise<void> = Promise.resolve();

  constructor(private readonly host: SettleHost) {}

  /** Runs a pass after the ones already asked for; `withImages` also recomputes which images must be sealed. */
  run(withImages = false): Promise<void> {
    const pass = this.chain.then(() => this.pass(withImages));
    this.chain = pass.catch(() => undefined);
    return pass;
  }

  /** Marks pages whose files may need converting. */
  addStrays(pageIds: Iterable<string>): void {
    for (const id of pageIds) this.strays.add(id.toLowerCase());
  }

  /**
   * The images to record as sealed with a new lock of the section, worked out while the lock is
   * still pending; none when that fails (the pass with images that follows works them out then).
   */
  async imagesForNewLock(sectionId: string, lockId: string): Promise<Record<string, string>> {
    try {
      return await imagesForNewLock(this.host, sectionId, lockId);
    } catch (error) {
      console.warn('[yerel] mühürlenecek resimler bulunamadı:', error);
      return {};
    }
  }

  /** A lock opened: files it blocked are tried again. */
  forgetBlocked(): void {
    this.blocked.clear();
  }

  private async pass(withImages: boolean): Promise<void> {
    const { tree, keyring } = this.host;
    await this.host.ready;
    if (this.host.isFrozen() || tree.maps.locks.size === 0) return;
    await keyring.adoptRemoved();
    await keyring.warm(tree.sealedTexts());
    await this.settleTexts();
    await this.settleTreeFiles();
    // Before the files change form: summaries of plain files are cheap, and stay cached through it.
    if (withImages) await recomputeSealedImages(this.host);
    await this.settleFiles();
    await settleImages(this.host);
    const closedLive = this.host.pages.all().some((page) => tree.isClosed(tree.pageLock(page.pageId)));
    if (closedLive) this.host.notifyTree();
  }

  private async settleTexts(): Promise<void> {
    const { tree, keyring } = this.host;
    let sealedAny = false;
    const found = await Promise.all(
      tree.misplacedTexts().map(async (text): Promise<TextChange | null> => {
        if (text.lock === null) {
          const plain = keyring.readText(text.sealed);
          return plain === null ? null : { ...text, store: { plain } };
        }
        const plain = text.plain !== '' ? text.plain : text.sealed !== '' ? keyring.readText(text.sealed) : null;
        if (plain === null) return null;
        sealedAny = true;
        return { ...text, store: { sealed: await keyring.sealText(text.lock, plain) } };
      }),
    );
    const changes = found.filter((change) => change !== null);
    if (changes.length === 0) return;
    await tree.applyTexts(changes);
    if (sealedAny) await scrubTreeFiles(this.host);
  }

  /** Writes the tree files again when one still holds a plain copy of a text the tree keeps sealed. */
  private async settleTreeFiles(): Promise<void> {
    const { tree, storage } = this.host;
    if (tree.sealedTexts().length === 0) return;
    let stale = false;
    for (const entry of await storage.list(TREE_DIR)) {
      if (!entry.path.endsWith(DOC_SUFFIX)) continue;
      const signature = entrySignature(entry);
      if (this.treeFilesChecked.get(entry.path) === signature) continue;
      const bytes = await storage.read(entry.path).catch(() => null);
      // A stale file is looked at again once rewritten: the rewrite may have had to pass it over.
      if (bytes && holdsPlainCopies(bytes, tree)) stale = true;
      else this.treeFilesChecked.set(entry.path, signature);
    }
    if (stale) await scrubTreeFiles(this.host);
  }

  private async settleFiles(): Promise<void> {
    const { tree, storage } = this.host;
    const locked = new Map<string, string>();
    for (const [id, lock] of tree.lockedPages()) locked.set(id.toLowerCase(), lock);
    // Pages of removed locks may hold files still sealed with them, whoever removed the lock.
    const unlocked = new Set([...tree.removedLockPages().keys()].map((id) => id.toLowerCase()));
    if (locked.size === 0 && this.strays.size === 0 && unlocked.size === 0) return;
    const kept = new Set<string>();
    const entries = [...(await storage.list(PAGES_DIR, true)), ...(await storage.list(HISTORY_DIR, true))];
    const due: { entry: StorageEntry; page: string; lock: string | null; signature: string }[] = [];
    for (const entry of entries) {
      const segments = entry.path.split('/');
      if (segments.length !== 3 || !entry.path.endsWith(DOC_SUFFIX)) continue;
      const page = segments[1].toLowerCase();
      const lock = locked.get(page) ?? null;
      const stray = this.strays.has(page) || (lock === null && unlocked.has(page));
      if (lock === null && !stray) continue;
      const signature = `${entrySignature(entry)}:${lock ?? ''}`;
      if (this.checked.get(entry.path) === signature) continue;
      if (this.blocked.has(entry.path)) {
        if (lock === null) kept.add(page);
        continue;
      }
      due.push({ entry, page, lock, signature });
    }
    for (const { entry, page, lock, signature } of due) {
      try {
        if (!(await this.convert(entry, lock, signature))) kept.add(page);
      } catch (error) {
        console.warn('[yerel] dosya çevrilemedi:', entry.path, error);
        kept.add(page);
      }
    }
    this.strays = new Set([...this.strays].filter((page) => kept.has(page)));
  }

  /** Puts one file into the form its page's lock asks for; false when it could not be opened. */
  private async convert(entry: StorageEntry, lock: string | null, signature: string): Promise<boolean> {
    const { storage, keyring } = this.host;
    const path = entry.path;
    const bytes = await storage.read(path);
    if (!bytes) return true;
    const sealedWith = frameLock(bytes);
    if (sealedWith === NOT_A_FRAME) return true;
    if (sealedWith === lock || (sealedWith !== null && lock !== null && sealedWith.toLowerCase() === lock.toLowerCase())) {
      this.checked.set(path, signature);
      return true;
    }
    const opened = await keyring.openFile(bytes);
    if (opened === LOCKED) this.blocked.add(path);
    if (opened === null || opened === LOCKED) return false;
    const frame = encodeFrame(opened.meta, opened.data);
    const converted = lock === null ? frame : await keyring.sealFile(lock, frame);
    // The file may be another device's, written again while it was being converted: writing the
    // old content over it would lose that write. Such a file waits for the next pass.
    const current = await storage.read(path);
    if (!current || !sameBytes(current, bytes)) return false;
    const written = await storage.write(path, converted);
    this.checked.set(path, `${entrySignature(written)}:${lock ?? ''}`);
    this.host.fileRewritten(entry, written);
    return true;
  }
}
