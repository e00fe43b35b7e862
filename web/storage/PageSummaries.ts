import { DeviceFileDoc } from './DeviceFileDoc';
import type { FileCodec } from './FileCodec';
import type { FolderStorage, StorageEntry } from './FolderStorage';
import { PAGES_DIR } from './folderLayout';
import type { LivePage } from './LivePage';
import { groupPageFiles } from './pageFileGroups';
import { summarizePage, type PageSummary } from './PageSummary';
import { markSearch, SEARCH_MARKS, SUMMARY_MARKS } from './searchMarks';
import type { OpenedSummaryStore, StoredSummary, SummaryStore } from './SummaryStore';

/** What summaries need of the notes service. */
export interface SummaryHost {
  readonly storage: FolderStorage;
  device(): string;
  pageCodec(pageId: string): FileCodec;
  /** The page's live object, if it is open. */
  livePage(pageId: string): LivePage | undefined;
  /** The lock of the page's section, or null. */
  pageLock(pageId: string): string | null;
  /** A deep listing of the pages folder; it may be a few seconds old. */
  listPages(): Promise<StorageEntry[]>;
}

/** Store writes wait this long, so that many new summaries go out in one transaction. */
const STORE_DELAY_MS = 200;
/** Building missing summaries yields to other work after this much time. */
const SLICE_MS = 8;
/** Pages read at once while building missing summaries. */
const BUILD_BATCH = 8;

function sameFile(a: StorageEntry, b: StorageEntry): boolean {
  return a.path === b.path && a.size === b.size && a.mtime === b.mtime;
}

/**
 * Whether two listings of a page's files are the same: every file with its size and time, so any
 * change to any of them counts. Compared field by field: searches compare thousands of pages and
 * must not build a string for each. Usually in the same order; another order still matches.
 */
function sameFiles(a: readonly StorageEntry[], b: readonly StorageEntry[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    if (!sameFile(a[i], b[i])) return a.every((file) => b.some((other) => sameFile(file, other)));
  }
  return true;
}

/**
 * Summaries of many pages at once. An open page is summarised from its live document; any other
 * page from its files, cached under the signature of those files, so unchanged pages are never
 * read again. A page with a file sealed under a closed lock is summarised from what opens but not
 * cached, so that it is read again once the lock opens.
 *
 * With a {@link SummaryStore} the cache outlives the program: summaries of pages outside every
 * lock are kept there too, and the next start takes them back, still checked against the files'
 * signatures before use. A page under a lock is never put there and is taken out of it as soon
 * as its lock is seen.
 */
export class PageSummaries {
  private readonly cache = new Map<string, StoredSummary>();
  private store: SummaryStore | null = null;
  private restoring: Promise<void> | null = null;
  /** Lower-cased ids of the pages the store holds or is about to hold. */
  private readonly stored = new Set<string>();
  private readonly toPut = new Map<string, StoredSummary>();
  private readonly toRemove = new Set<string>();
  private storeTimer: ReturnType<typeof setTimeout> | null = null;
  private writing: Promise<void> = Promise.resolve();
  /** The last listing grouped by page: searches in a row usually share one listing. */
  private grouped: { listing: StorageEntry[]; groups: Map<string, StorageEntry[]> } | null = null;

  constructor(private readonly host: SummaryHost) {}

  /**
   * Takes back the summaries an earlier run kept in the store `opening` answers, and keeps this
   * run's there from now on. Until it is done, {@link summaries} waits for it rather than read
   * every page again. No store (null, or a failure) leaves the summaries in memory only.
   */
  restore(opening: Promise<OpenedSummaryStore | null>): Promise<void> {
    this.restoring = (async () => {
      const opened = await opening.catch(() => null);
      if (!opened) return;
      this.store = opened.store;
      for (const [key, kept] of opened.stored) {
        this.stored.add(key);
        // Kept while the page was outside every lock; one has come since, and its pages are read
        // through their lock only.
        if (this.host.pageLock(key) !== null) this.unkeep(key);
        else if (!this.cache.has(key)) this.cache.set(key, kept);
      }
      for (const [key, kept] of this.cache) this.keep(key, kept);
      markSearch(SUMMARY_MARKS.restored);
    })();
    return this.restoring;
  }

  /** Page id → summary for each of `pageIds`, from one deep listing of the pages folder. */
  async summaries(pageIds: Iterable<string>): Promise<Map<string, PageSummary>> {
    if (this.restoring) await this.restoring;
    markSearch(SEARCH_MARKS.restored);
    const groups = await this.pageGroups();
    markSearch(SEARCH_MARKS.listed);
    const result = new Map<string, PageSummary>();
    for (const pageId of pageIds) {
      const entries = groups.get(pageId.toLowerCase()) ?? [];
      // Unchanged pages are answered without a detour through the event loop: a listing of
      // thousands of pages must stay cheap.
      result.set(pageId, this.known(pageId, entries) ?? (await this.load(pageId, entries)));
    }
    markSearch(SEARCH_MARKS.summarised);
    return result;
  }

  /**
   * Summarises, a few at a time, every page of `pageIds` outside the locks whose summary is
   * missing or out of date, calling `pause` between slices of work and stopping early once
   * `stopped` answers true; the store then forgets pages not among `pageIds`. Answers how many
   * pages it read.
   */
  async build(pageIds: readonly string[], pause: () => Promise<void>, stopped: () => boolean): Promise<number> {
    if (this.restoring) await this.restoring;
    const groups = await this.pageGroups();
    let built = 0;
    let sliceStart = performance.now();
    const batch: Promise<unknown>[] = [];
    for (const pageId of pageIds) {
      if (stopped()) break;
      const entries = groups.get(pageId.toLowerCase());
      // Locked pages wait until they are asked for: their summaries live in memory only.
      if (!entries || this.host.pageLock(pageId) !== null || this.known(pageId, entries)) continue;
      // A few pages at a time: reading a file is a round trip to the shell, and they overlap.
      // A failure leaves the page to be read when it is asked for.
      batch.push(this.load(pageId, entries).catch(() => undefined));
      built++;
      if (batch.length < BUILD_BATCH) continue;
      await Promise.all(batch.splice(0));
      if (performance.now() - sliceStart > SLICE_MS) {
        await pause();
        sliceStart = performance.now();
      }
    }
    await Promise.all(batch);
    if (stopped()) return built;
    const listed = new Set(pageIds.map((id) => id.toLowerCase()));
    for (const key of [...this.stored]) if (!listed.has(key)) this.unkeep(key);
    return built;
  }

  private async pageGroups(): Promise<Map<string, StorageEntry[]>> {
    const listing = await this.host.listPages();
    if (this.grouped?.listing !== listing) this.grouped = { listing, groups: groupPageFiles(listing) };
    return this.grouped.groups;
  }

  private known(pageId: string, entries: StorageEntry[]): PageSummary | null {
    const live = this.host.livePage(pageId);
    if (live?.isLoaded) return summarizePage(live.doc);
    const cached = this.cache.get(pageId.toLowerCase());
    return cached && sameFiles(cached.files, entries) ? cached.summary : null;
  }

  private async load(pageId: string, entries: StorageEntry[]): Promise<PageSummary> {
    const key = pageId.toLowerCase();
    // The folder as it is named on disk, which may differ in case from the id asked for.
    const folder = entries.length > 0 ? entries[0].path.split('/')[1] : pageId;
    const file = new DeviceFileDoc({
      storage: this.host.storage,
      dir: `${PAGES_DIR}/${folder}`,
      device: () => this.host.device(),
      codec: this.host.pageCodec(pageId),
    });
    try {
      await file.load(entries);
      const summary = summarizePage(file.doc);
      if (!file.blocked) {
        const cached = { files: entries, summary };
        this.cache.set(key, cached);
        // A file that did not read may read next time (it was being written, or its rights
        // change): a summary without it is not worth keeping past this run.
        if (file.unreadable.size === 0) this.keep(key, cached);
        else this.unkeep(key);
      } else {
        this.unkeep(key);
      }
      return summary;
    } finally {
      await file.close();
    }
  }

  /**
   * One file of a page was rewritten with the same content in another form (sealed or made
   * plain): a summary cached over its old version holds for the new one.
   */
  rewritten(pageId: string, before: StorageEntry, after: StorageEntry): void {
    const key = pageId.toLowerCase();
    const cached = this.cache.get(key);
    const at = cached ? cached.files.findIndex((file) => sameFile(file, before)) : -1;
    if (!cached || at < 0) return;
    cached.files = cached.files.map((file, i) => (i === at ? after : file));
    this.keep(key, cached);
  }

  /** Forgets the cached summary of one page (its files went away, or its lock closed). */
  drop(pageId: string): void {
    const key = pageId.toLowerCase();
    this.cache.delete(key);
    this.unkeep(key);
  }

  /** Takes every page that is now under a lock out of the store (a lock was set or arrived). */
  forgetLocked(): void {
    for (const key of [...this.stored]) if (this.host.pageLock(key) !== null) this.unkeep(key);
  }

  /** Writes what waits for the store now; resolves once it is written (failures are logged). */
  writeStore(): Promise<void> {
    if (this.storeTimer !== null) clearTimeout(this.storeTimer);
    this.storeTimer = null;
    const puts = new Map(this.toPut);
    const removes = [...this.toRemove];
    this.toPut.clear();
    this.toRemove.clear();
    this.writing = this.writing.then(async () => {
      const store = this.store;
      if (!store) return;
      // A lock may have arrived since the summary was made: such a page goes out, not in.
      for (const key of [...puts.keys()]) {
        if (this.host.pageLock(key) === null) continue;
        puts.delete(key);
        removes.push(key);
      }
      try {
        if (removes.length > 0) await store.remove(removes);
        if (puts.size > 0) await store.put(puts);
      } catch (error) {
        console.warn('[yerel] özet dizini yazılamadı:', error);
      }
    });
    return this.writing;
  }

  /** Puts a page's summary into the store when the page is outside every lock; else takes it out. */
  private keep(key: string, cached: StoredSummary): void {
    if (!this.store) return;
    if (this.host.pageLock(key) !== null) return this.unkeep(key);
    this.toRemove.delete(key);
    this.toPut.set(key, cached);
    this.stored.add(key);
    this.later();
  }

  private unkeep(key: string): void {
    this.toPut.delete(key);
    if (!this.stored.delete(key)) return;
    this.toRemove.add(key);
    this.later();
  }

  private later(): void {
    if (this.storeTimer === null) this.storeTimer = setTimeout(() => void this.writeStore(), STORE_DELAY_MS);
  }
}
