import { idlePause } from './idlePause';
import { deleteDatabase, openDatabase, requestDone, transactionDone } from './indexedDatabase';
import { decodeBucket, encodeBucket } from './summaryBuckets';
import type { OpenedSummaryStore, StoredSummary, SummaryStore } from './SummaryStore';

/** The database of page summaries in the app origin's IndexedDB. */
export const SUMMARY_DATABASE = 'kv.ozetler';
/**
 * Version of what the database holds. A database of another version (older, or written by a
 * newer program) is dropped and built again from the notes folder: it is only a cache.
 */
export const SUMMARY_SCHEMA = 2;
const STORE = 'ozetler';
/** Buckets read at once when the summaries are taken back. */
const LOAD_CHUNK = 8;
/**
 * Pages held by one bucket. A changed page rewrites its whole bucket, and few buckets read back
 * much faster than many records: a few hundred pages make a bucket of a megabyte or so.
 */
export const BUCKET_PAGES = 256;

/** Every key of one folder's buckets: [folder, n] sorts after [folder] and before [folder, []]. */
const folderRange = (folder: string) => IDBKeyRange.bound([folder], [folder, []]);

class IndexedSummaryStore implements SummaryStore {
  /** What each bucket holds, as last written or read back. */
  private readonly buckets = new Map<number, Map<string, StoredSummary>>();
  /** Lower-cased page id → the bucket holding it. */
  private readonly bucketOf = new Map<string, number>();
  /** A bucket that may have room, looked at first for new pages. */
  private roomy = 0;
  /** Buckets whose last write failed: they go again with the next one, so that a removal is not lost. */
  private readonly unwritten = new Set<number>();

  constructor(
    private readonly db: IDBDatabase,
    private readonly folder: string,
  ) {}

  async load(): Promise<Map<string, StoredSummary>> {
    const loaded = new Map<string, StoredSummary>();
    const damaged: IDBValidKey[] = [];
    const doubled = new Set<number>();
    // In chunks: tens of megabytes in one answer strain the webview's messaging between processes.
    let range = folderRange(this.folder);
    for (;;) {
      const store = this.db.transaction(STORE, 'readonly').objectStore(STORE);
      const [keys, values] = await Promise.all([requestDone(store.getAllKeys(range, LOAD_CHUNK)), requestDone(store.getAll(range, LOAD_CHUNK))]);
      // Decoding folds every page's text: on thousands of pages it waits its turn behind the
      // screen's own work, which the start-up is busy with.
      await idlePause();
      keys.forEach((key, i) => {
        const n = Array.isArray(key) ? key[1] : undefined;
        const entries = Number.isSafeInteger(n) && (n as number) >= 0 ? decodeBucket(values[i]) : null;
        if (!entries) return void damaged.push(key);
        const bucket = new Map<string, StoredSummary>();
        for (const [pageId, stored] of entries) {
          // A page found twice keeps its first bucket; the other is written again without it, so
          // that no copy outlives the page's removal.
          if (this.bucketOf.has(pageId)) {
            doubled.add(n as number);
            continue;
          }
          bucket.set(pageId, stored);
          this.bucketOf.set(pageId, n as number);
          loaded.set(pageId, stored);
        }
        this.buckets.set(n as number, bucket);
      });
      if (keys.length < LOAD_CHUNK) break;
      range = IDBKeyRange.bound(keys[keys.length - 1], [this.folder, []], true);
    }
    if (damaged.length > 0) {
      const cleanup = this.db.transaction(STORE, 'readwrite');
      for (const key of damaged) cleanup.objectStore(STORE).delete(key);
      await transactionDone(cleanup);
    }
    await this.write(doubled);
    return loaded;
  }

  async put(entries: ReadonlyMap<string, StoredSummary>): Promise<void> {
    const changed = new Set<number>();
    for (const [pageId, stored] of entries) {
      const n = this.bucketOf.get(pageId) ?? this.bucketWithRoom();
      let bucket = this.buckets.get(n);
      if (!bucket) this.buckets.set(n, (bucket = new Map()));
      bucket.set(pageId, { files: stored.files, summary: stored.summary });
      this.bucketOf.set(pageId, n);
      changed.add(n);
    }
    await this.write(changed);
  }

  async remove(pageIds: Iterable<string>): Promise<void> {
    const changed = new Set<number>();
    for (const pageId of pageIds) {
      const n = this.bucketOf.get(pageId);
      if (n === undefined) continue;
      this.buckets.get(n)?.delete(pageId);
      this.bucketOf.delete(pageId);
      changed.add(n);
      this.roomy = Math.min(this.roomy, n);
    }
    await this.write(changed);
  }

  /** The first bucket, from the one last known to have room, with room for one more page. */
  private bucketWithRoom(): number {
    while ((this.buckets.get(this.roomy)?.size ?? 0) >= BUCKET_PAGES) this.roomy++;
    return this.roomy;
  }

  /** Writes the buckets `changed` whole, from what this store holds; an emptied one is deleted. */
  private async write(changed: Set<number>): Promise<void> {
    for (const n of this.unwritten) changed.add(n);
    this.unwritten.clear();
    if (changed.size === 0) return;
    try {
      const transaction = this.db.transaction(STORE, 'readwrite');
      const store = transaction.objectStore(STORE);
      for (const n of changed) {
        const bucket = this.buckets.get(n);
        if (bucket && bucket.size > 0) store.put(encodeBucket(bucket), [this.folder, n]);
        else store.delete([this.folder, n]);
      }
      await transactionDone(transaction);
    } catch (error) {
      for (const n of changed) this.unwritten.add(n);
      throw error;
    }
  }
}

async function openAndLoad(factory: IDBFactory, folder: string): Promise<OpenedSummaryStore> {
  const store = new IndexedSummaryStore(await openDatabase(factory, SUMMARY_DATABASE, SUMMARY_SCHEMA, STORE), folder);
  // A database that opens but does not read back counts as damaged.
  return { store, stored: await store.load() };
}

/**
 * The summaries of the notes folder `folder` kept in the IndexedDB database {@link SUMMARY_DATABASE}
 * of `factory`, with what it holds. A database that cannot be opened or read, or is of another
 * version, is deleted and made anew; answers null (summaries stay in memory only) when even that
 * fails.
 */
export async function openSummaryStore(factory: IDBFactory, folder: string): Promise<OpenedSummaryStore | null> {
  try {
    return await openAndLoad(factory, folder);
  } catch (error) {
    console.warn('[yerel] özet dizini okunamadı, yeniden kuruluyor:', error);
  }
  try {
    await deleteDatabase(factory, SUMMARY_DATABASE);
    return await openAndLoad(factory, folder);
  } catch (error) {
    console.warn('[yerel] özet dizini kurulamadı:', error);
    return null;
  }
}
