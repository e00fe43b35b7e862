import * as Y from 'yjs';
import { onDocChange } from './docChanges';
import { LOCKED, plainCodec, type DecodedFile, type FileCodec } from './FileCodec';
import { DOC_SUFFIX, TREE_DIR, damagedFilePath, deviceFilePath } from './folderLayout';
import { entrySignature, type FolderStorage, type StorageEntry } from './FolderStorage';
import { applyStoredUpdate } from './storedUpdate';
import { TaskQueue } from './TaskQueue';
import { markStartupStep } from './startupMarks';

/** Reads of the own file before its failure blocks saving: a passing I/O fault should not. */
export const OWN_READ_ATTEMPTS = 3;

/** How a {@link DeviceFileDoc} is set up. */
export interface DeviceFileDocOptions {
  storage: FolderStorage;
  /** The document's folder, `agac` or `sayfalar/<page id>`. */
  dir: string;
  /** This device's id, or a function read each time it is needed (the id arrives with start-up). */
  device: string | (() => string);
  codec?: FileCodec;
  /**
   * Called inside the merge, before anything can save, once the own file that exists but does not
   * decode was copied to `aside`: the place to rebuild what it held into the document and to tell
   * the user. Without it such a file blocks saving instead, as nothing kept a copy of it.
   */
  onOwnSetAside?: (aside: string) => Promise<void>;
}

/** What reading one file answered: its bytes (null when missing) and what they decode to, or the read's failure. */
type ReadOutcome = { bytes: Uint8Array | null; decoded: DecodedFile | null | typeof LOCKED } | Error;

/**
 * A Yjs document stored as one file per device in `dir`: each device writes only its own
 * `<dir>/<device>.yjs` with the whole merged state, and readers merge every device's file.
 *
 * Merges and saves run one at a time on the document's queue. A file is merged once per
 * signature (`<size>:<mtime>`); one that cannot be read, decoded or applied is skipped until its
 * signature changes; one sealed with a closed lock blocks saving, because the merged state then
 * lacks what that file holds, until the file opens, changes or goes away. The own file is the one
 * a save replaces: when it exists but its read fails (tried a few times), saving is blocked too
 * and the read is tried again at every merge, since writing over it would drop whatever it holds
 * that was never merged. An own file that reads but does not decode (torn by another program or
 * a sync service, cut short, empty) is never written over either: it is copied aside under a name
 * no reader or sync takes for a document (see `onOwnSetAside`), and only then does the next save
 * replace it. Local updates set `dirty` and call `onDirty`; merges do not, except when the own
 * file was changed by someone else, which must be rewritten from the merged state.
 */
export class DeviceFileDoc {
  readonly storage: FolderStorage;
  readonly dir: string;
  readonly codec: FileCodec;
  readonly doc = new Y.Doc();
  dirty = false;
  onDirty: (() => void) | null = null;
  /** Called after a merge that blocked or unblocked saving, with the new {@link blocked}. */
  onBlocked: ((blocked: boolean) => void) | null = null;
  /** Path → signature of the version merged (or written) last. */
  readonly seen = new Map<string, string>();
  /** Path → signature of a version that could not be read, decoded or applied. */
  readonly unreadable = new Map<string, string>();
  /** Paths sealed with a lock whose key is not held. */
  readonly sealed = new Set<string>();
  /** Why the own file, which exists, could not be read at the last merge; null when it could. */
  ownReadFailure: Error | null = null;
  /** Signature of the own file that does not decode and was not copied aside; null when there is none. */
  ownDamaged: string | null = null;
  private readonly device: string | (() => string);
  private readonly onOwnSetAside: ((aside: string) => Promise<void>) | null;
  private readonly queue = new TaskQueue();
  private readonly origin = {};
  private closed = false;

  constructor(options: DeviceFileDocOptions) {
    this.storage = options.storage;
    this.dir = options.dir;
    this.device = options.device;
    this.codec = options.codec ?? plainCodec;
    this.onOwnSetAside = options.onOwnSetAside ?? null;
    onDocChange(this.doc, (origin) => {
      if (origin === this.origin || this.closed) return;
      this.dirty = true;
      this.onDirty?.();
    });
  }

  get deviceId(): string {
    return typeof this.device === 'function' ? this.device() : this.device;
  }

  get ownPath(): string {
    return deviceFilePath(this.dir, this.deviceId);
  }

  /** A sealed file could not be opened, or the own file not read; saving would drop their contribution. */
  get blocked(): boolean {
    return this.sealed.size > 0 || this.ownReadFailure !== null || this.ownDamaged !== null;
  }

  get isClosed(): boolean {
    return this.closed;
  }

  /**
   * Merges the given entries, or a fresh listing of the folder; `beforeApply`, when given, runs
   * once the first file due was read, before anything is applied.
   */
  async load(entries?: StorageEntry[], beforeApply?: () => Promise<void>): Promise<boolean> {
    const listed = entries ?? (await this.storage.list(this.dir));
    return this.queue.run(() => this.mergeNow(listed, beforeApply));
  }

  /**
   * Merges every `.yjs` file of the folder among `entries` not merged at its signature; answers
   * whether the document changed. `entries` is a whole listing of the folder: a sealed file it no
   * longer holds stops blocking.
   */
  merge(entries: StorageEntry[]): Promise<boolean> {
    return this.queue.run(() => this.mergeNow(entries));
  }

  private async mergeNow(entries: StorageEntry[], beforeApply?: () => Promise<void>): Promise<boolean> {
    let changed = false;
    const watch = () => {
      changed = true;
    };
    const wasBlocked = this.blocked;
    const stopWatching = onDocChange(this.doc, watch);
    try {
      const prefix = `${this.dir}/`;
      const listed = new Set<string>();
      const due: { path: string; signature: string; own: boolean }[] = [];
      for (const entry of entries) {
        const path = entry.path;
        if (!path.startsWith(prefix) || !path.endsWith(DOC_SUFFIX)) continue;
        listed.add(path);
        const signature = entrySignature(entry);
        if (this.seen.get(path) === signature || this.unreadable.get(path) === signature) continue;
        due.push({ path, signature, own: path === this.ownPath });
      }
      // Every read is a round trip to the shell: they run together, and are applied in turn.
      const reads = due.map(({ path, own }) => this.readFile(path, own ? OWN_READ_ATTEMPTS : 1));
      for (const [at, { path, signature, own }] of due.entries()) {
        if (this.closed) break;
        const read = await reads[at];
        if (this.dir === TREE_DIR) markStartupStep('tree-file-read');
        if (at === 0) await beforeApply?.();
        if (this.closed) break;
        if (read instanceof Error) {
          // Not remembered by signature: the own file is read again at the next merge.
          if (own) this.ownReadFailure = read;
          else this.unreadable.set(path, signature);
          continue;
        }
        const { bytes, decoded } = read;
        if (own) this.ownReadFailure = null;
        if (decoded === LOCKED) {
          this.sealed.add(path);
          continue;
        }
        this.sealed.delete(path);
        if (!decoded || !applyStoredUpdate(this.doc, decoded.data, this.origin)) {
          this.unreadable.set(path, signature);
          // A file gone since the listing is no damage; one that is there is kept before anything replaces it.
          if (own && bytes) await this.setAside(path, signature, bytes);
          continue;
        }
        this.unreadable.delete(path);
        if (own) this.ownDamaged = null;
        if (own && this.seen.has(path)) {
          this.dirty = true;
          this.onDirty?.();
        }
        this.seen.set(path, signature);
      }
      if (!this.closed) {
        for (const path of [...this.sealed]) if (!listed.has(path)) this.sealed.delete(path);
        if (!listed.has(this.ownPath)) {
          this.ownReadFailure = null;
          this.ownDamaged = null;
        }
      }
    } finally {
      stopWatching();
    }
    if (this.blocked !== wasBlocked && !this.closed) this.onBlocked?.(this.blocked);
    return changed;
  }

  /**
   * Copies the own file that does not decode to a name beside it that readers and sync leave
   * alone, then lets the host rebuild and tell, and marks the document for a save that writes a
   * whole new own file. While no copy could be written the file blocks saving, and the copy is
   * tried again when it next changes or at the next start.
   */
  private async setAside(path: string, signature: string, bytes: Uint8Array): Promise<void> {
    if (!this.onOwnSetAside) {
      this.ownDamaged = signature;
      return;
    }
    const aside = damagedFilePath(path, Date.now());
    try {
      await this.storage.write(aside, bytes);
    } catch (error) {
      console.warn('[yerel] bozuk dosya kenara alınamadı:', path, error);
      this.ownDamaged = signature;
      return;
    }
    this.ownDamaged = null;
    console.warn('[yerel] bozuk dosya kenara alındı:', path, '→', aside);
    try {
      await this.onOwnSetAside(aside);
    } catch (error) {
      console.warn('[yerel] bozuk dosyanın yerine kurulamadı:', path, error);
    }
    if (this.closed) return;
    this.dirty = true;
    this.onDirty?.();
  }

  /**
   * The file's bytes (null when it is missing) and what they decode to (null when they cannot be
   * decoded), or the failure of its last read after `attempts` of them (a folder, a pipe or a file
   * without permission where a file belongs fails the read: it must not stop the rest).
   */
  private async readFile(path: string, attempts: number): Promise<ReadOutcome> {
    let bytes: Uint8Array | null = null;
    for (let attempt = 1; ; attempt++) {
      try {
        bytes = await this.storage.read(path);
        break;
      } catch (error) {
        if (attempt >= attempts || this.closed) return error instanceof Error ? error : new Error(String(error));
      }
    }
    try {
      return { bytes, decoded: bytes ? await this.codec.decode(bytes) : null };
    } catch {
      return { bytes, decoded: null };
    }
  }

  /**
   * Writes the whole state to the own file when there are unsaved changes and the document is
   * neither closed nor blocked; answers whether a file was written. A failure leaves it dirty.
   */
  save(): Promise<boolean> {
    return this.queue.run(async () => {
      if (!this.dirty || this.closed || this.blocked) return false;
      this.dirty = false;
      try {
        const bytes = await this.codec.encode({ cihaz: this.deviceId, zaman: Date.now() }, Y.encodeStateAsUpdate(this.doc));
        const path = this.ownPath;
        const entry = await this.storage.write(path, bytes);
        this.seen.set(path, entrySignature(entry));
      } catch (error) {
        this.dirty = true;
        throw error;
      }
      return true;
    });
  }

  /** Runs `task` on the document's queue: no merge or save of it runs meanwhile. */
  whenSettled<T>(task: () => Promise<T>): Promise<T> {
    return this.queue.run(task);
  }

  /** Merges the folder again when some file was sealed with a closed lock (after a lock opened). */
  async retrySealed(): Promise<boolean> {
    if (this.sealed.size === 0) return false;
    return this.merge(await this.storage.list(this.dir));
  }

  /** The whole document as one update. */
  state(): Uint8Array {
    return Y.encodeStateAsUpdate(this.doc);
  }

  /** Forces the next save to rewrite the own file. */
  touch(): void {
    if (!this.closed) this.dirty = true;
  }

  /** Waits for queued work, then ends the document for good. */
  async close(): Promise<void> {
    await this.queue.idle();
    this.closed = true;
    this.onDirty = null;
    this.onBlocked = null;
    this.doc.destroy();
  }

  /** Ends the document at once, dropping unsaved changes (its files are going away). */
  discard(): void {
    this.closed = true;
    this.dirty = false;
    this.onDirty = null;
    this.onBlocked = null;
  }
}
