import { onDocChange } from './docChanges';
import { DOC_SUFFIX, TREE_DIR } from './folderLayout';
import { entrySignature, type FolderStorage, type StorageEntry, type StorageInfo } from './FolderStorage';
import type { DeviceFileDoc } from './DeviceFileDoc';
import { idlePause } from './idlePause';
import type { KeptTreeStore } from './indexedTreeStore';
import type { EarlyKeptTree } from './EarlyAnswers';
import { decodeKeptTree, encodeKeptTree, readKeptTreeRecord, treeFilesSignature, type KeptTreeRecord } from './keptTreeRecord';
import { TaskQueue } from './TaskQueue';
import type { TreeCore } from './TreeCore';
import { closedTreeView, type TreeView } from './treeView';

/** What keeping the tree's listing needs of the notes service, once it started. */
export interface KeptTreeHost {
  readonly storage: FolderStorage;
  readonly info: StorageInfo;
  readonly tree: TreeCore;
}

/** A read of what is kept for one notes folder. */
interface KeptRead {
  folder: string;
  record: Promise<KeptTreeRecord | null>;
  /** The record (or the read's failure) is here. */
  arrived: boolean;
}

/** How a try to keep the listing ended. */
export type KeepOutcome = 'kept' | 'current' | 'unsaved' | 'unsure';

/** The longest the start-up waits for a kept listing before it goes on without one. */
const TAKE_TIMEOUT_MS = 1000;
/**
 * Tree bytes applied per millisecond, roughly: a record still on its way is waited for a quarter
 * of the time applying the tree files would hold the page, since only then is it worth the wait.
 */
const WAIT_BYTES_PER_MS = 4 * 3500;

/** Quiet time after the tree's last change before its listing is kept again. */
const KEEP_DELAY_MS = 1000;
/** Tries in a row that meet unsaved changes before keeping waits for the tree's next change. */
const UNSAVED_RETRIES = 5;

/**
 * Whether the document holds exactly what the files `entries` hold: every tree file listed was
 * merged (or written) at the signature listed, no file merged is gone, and nothing is unsaved or
 * left out (a sealed file, an own file that did not read). Then merging the same files again, as
 * the next start-up does, gives this very document.
 */
function mergedExactly(file: DeviceFileDoc, entries: readonly StorageEntry[]): boolean {
  if (file.dirty || file.blocked) return false;
  const listed = new Map(entries.map((entry) => [entry.path, entrySignature(entry)]));
  for (const [path, signature] of listed) if (path.endsWith(DOC_SUFFIX) && file.seen.get(path) !== signature) return false;
  for (const path of file.seen.keys()) if (!listed.has(path)) return false;
  return true;
}

/**
 * The tree's listing kept across restarts, so the next start can show the tree while the tree
 * document is still read and applied. A listing is taken only when the tree files are exactly
 * those it was built from (see {@link treeFilesSignature}), and only what shows while every lock
 * is closed is kept. Keeping runs in the background after changes; failures only cost the next
 * start its head start.
 */
export class KeptTree {
  /** The signature of the listing the store holds, as far as known here. */
  private keptSignature: string | null = null;
  private readonly keeps = new TaskQueue();
  private timer: ReturnType<typeof setTimeout> | null = null;
  private unsavedTries = 0;
  private stopped = false;
  private fetched: KeptRead | null = null;

  private opening: Promise<KeptTreeStore | null> | null = null;

  /**
   * `openStore` opens where listings are kept (null: nowhere), on first need; `early` is what the
   * page's early script read of it, or null when it read nothing, in which case the store is asked.
   */
  constructor(
    private readonly openStore: () => Promise<KeptTreeStore | null>,
    private readonly early: Promise<EarlyKeptTree | null> | null = null,
    private readonly delayMs = KEEP_DELAY_MS,
  ) {}

  private store(): Promise<KeptTreeStore | null> {
    this.opening ??= this.openStore().catch(() => null);
    return this.opening;
  }

  /** Starts reading what is kept for `folder`, ahead of {@link offer}. */
  fetch(folder: string): KeptRead {
    if (this.fetched?.folder === folder) return this.fetched;
    const read: KeptRead = {
      folder,
      arrived: false,
      record: (async () => {
        if (this.early) {
          // The early read found nothing when it answers null: a store not there yet is made
          // later, when a listing is kept, not while the start-up waits for it.
          const early = await this.early;
          return early?.folder === folder ? readKeptTreeRecord(early.value) : null;
        }
        return (await (await this.store())?.get(folder)) ?? null;
      })(),
    };
    read.record.then(
      () => (read.arrived = true),
      () => (read.arrived = true),
    );
    this.fetched = read;
    return read;
  }

  /**
   * Hands the listing kept for `folder` to `answer` when it was built from exactly the tree files
   * `entries` on `device` and is taken before those files are read; otherwise `answer` gets null
   * (also when the store fails or takes too long). Answers what the tree's merge runs once the
   * files are read, before it applies them: it answers null if nothing went out yet, else pauses
   * for the screens to draw the listing, since applying a large tree holds the page's thread.
   */
  offer(folder: string, device: string, entries: readonly StorageEntry[], answer: (tree: TreeView | null) => void): () => Promise<void> {
    const read = this.fetch(folder);
    let settled = false;
    let offered = false;
    const settle = (tree: TreeView | null) => {
      if (settled) return;
      settled = true;
      offered = tree !== null;
      answer(tree);
    };
    const taking = this.take(read, device, entries).then(settle);
    const bytes = entries.reduce((sum, entry) => sum + (entry.path.endsWith(DOC_SUFFIX) ? entry.size : 0), 0);
    return async () => {
      // Once the record is here only its decoding is left, which is worth the wait.
      if (!settled && read.arrived) await taking;
      else if (!settled) await Promise.race([taking, new Promise((resolve) => setTimeout(resolve, bytes / WAIT_BYTES_PER_MS))]);
      if (offered) await idlePause();
      settle(null);
    };
  }

  private async take(read: KeptRead, device: string, entries: readonly StorageEntry[]): Promise<TreeView | null> {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const late = new Promise<null>((resolve) => (timer = setTimeout(() => resolve(null), TAKE_TIMEOUT_MS)));
    try {
      const record = await Promise.race([read.record, late]);
      if (!record || record.signature !== treeFilesSignature(device, entries)) return null;
      const tree = decodeKeptTree(record.tree);
      if (tree) this.keptSignature = record.signature;
      return tree;
    } catch (error) {
      console.warn('[yerel] saklı ağaç listesi okunamadı:', error);
      return null;
    } finally {
      clearTimeout(timer);
    }
  }

  /** Keeps the listing now and after every change of the tree; answers the end of following. */
  follow(host: KeptTreeHost): () => void {
    const stop = onDocChange(host.tree.doc, () => {
      this.unsavedTries = 0;
      this.schedule(host);
    });
    this.schedule(host);
    return stop;
  }

  /** Stops keeping for good. */
  stop(): void {
    this.stopped = true;
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  private schedule(host: KeptTreeHost): void {
    if (this.stopped) return;
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      this.timer = null;
      void idlePause()
        .then(() => this.keep(host))
        .then((outcome) => {
          // The save that follows a change is normally done by now; one still running is waited for.
          if (outcome === 'unsaved' && ++this.unsavedTries <= UNSAVED_RETRIES) this.schedule(host);
        });
    }, this.delayMs);
  }

  /**
   * Keeps the listing of the tree as it stands, when its document holds exactly what its files
   * hold; one keep at a time. Never fails: a failure is logged and answers "unsure".
   */
  keep(host: KeptTreeHost): Promise<KeepOutcome> {
    return this.keeps.run(async () => {
      if (this.stopped) return 'unsure';
      try {
        const file = host.tree.file;
        // On the file's queue, so that no merge or save changes what the listing is checked against.
        const built = await file.whenSettled(async () => {
          const entries = await host.storage.list(TREE_DIR);
          if (file.isClosed) return 'unsure';
          if (file.dirty) return 'unsaved';
          if (!mergedExactly(file, entries)) return 'unsure';
          const signature = treeFilesSignature(host.info.device, entries);
          if (signature === this.keptSignature) return 'current';
          return { signature, tree: encodeKeptTree(closedTreeView(host.tree)) };
        });
        if (typeof built === 'string') return built;
        const store = await this.store();
        if (!store || this.stopped) return 'unsure';
        await store.put(host.info.folder, built);
        this.keptSignature = built.signature;
        return 'kept';
      } catch (error) {
        console.warn('[yerel] ağaç listesi saklanamadı:', error);
        return 'unsure';
      }
    });
  }
}
