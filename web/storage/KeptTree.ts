import { onDocChange } from './docChanges';
import { DOC_SUFFIX, TREE_DIR } from './folderLayout';
import { entrySignature, type FolderStorage, type StorageEntry, type StorageInfo } from './FolderStorage';
import type { DeviceFileDoc } from './DeviceFileDoc';
import { idlePause } from './idlePause';
import type { KeptTreeStore } from './indexedTreeStore';
import { decodeKeptTree, encodeKeptTree, treeFilesSignature } from './keptTreeRecord';
import { TaskQueue } from './TaskQueue';
import type { TreeCore } from './TreeCore';
import { closedTreeView, type TreeView } from './treeView';

/** What keeping the tree's listing needs of the notes service, once it started. */
export interface KeptTreeHost {
  readonly storage: FolderStorage;
  readonly info: StorageInfo;
  readonly tree: TreeCore;
}

/** How a try to keep the listing ended. */
export type KeepOutcome = 'kept' | 'current' | 'unsaved' | 'unsure';

/** The longest the start-up waits for a kept listing before it goes on without one. */
const TAKE_TIMEOUT_MS = 1000;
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

  /** `store` is where listings are kept; null when nowhere. */
  constructor(
    private readonly store: Promise<KeptTreeStore | null>,
    private readonly delayMs = KEEP_DELAY_MS,
  ) {
    store.catch(() => undefined);
  }

  /**
   * The listing kept for `folder` when it was built from exactly the tree files `entries` on
   * `device`; null when there is none, it differs or does not read, or the store takes too long.
   */
  async take(folder: string, device: string, entries: readonly StorageEntry[]): Promise<TreeView | null> {
    const signature = treeFilesSignature(device, entries);
    let timer: ReturnType<typeof setTimeout> | undefined;
    const lookup = (async () => {
      const record = await (await this.store)?.get(folder);
      if (!record || record.signature !== signature) return null;
      const tree = decodeKeptTree(record.tree);
      if (tree) this.keptSignature = signature;
      return tree;
    })();
    const late = new Promise<null>((resolve) => (timer = setTimeout(() => resolve(null), TAKE_TIMEOUT_MS)));
    try {
      return await Promise.race([lookup, late]);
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
        const store = await this.store;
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
