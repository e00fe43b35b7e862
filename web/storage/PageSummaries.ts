import { DeviceFileDoc } from './DeviceFileDoc';
import type { FileCodec } from './FileCodec';
import type { FolderStorage, StorageEntry } from './FolderStorage';
import { PAGES_DIR } from './folderLayout';
import type { LivePage } from './LivePage';
import { indexOfFile, sameFiles } from './pageFileGroups';
import type { PagesListing } from './PagesListing';
import { PrefetchedStorage } from './PrefetchedStorage';
import { summarizePage, type PageSummary } from './PageSummary';
import { markSearch, SEARCH_MARKS, SUMMARY_MARKS } from './searchMarks';
import type { SliceRunner } from './SliceRunner';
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
  /**
   * A deep listing of the pages folder that may be trusted now; it may be a few seconds old. The
   * same object may be answered again, kept current: it then tells of every change to it.
   */
  listPages(): Promise<PagesListing>;
}

/** Store writes wait this long, so that many new summaries go out in one transaction. */
const STORE_DELAY_MS = 200;
/**
 * Pages whose files are being read at once while missing summaries are built: each read is a
 * round trip to the shell, and they overlap.
 */
const READ_AHEAD = 24;
/**
 * Missing summaries a search reads itself when there are no more than this many (pages that
 * came from another device since, say); more are left to the background build.
 */
export const READ_WHEN_ASKED = 32;
/** Pages checked against the listing in one job while finding which summaries to build. */
const CHECK_BATCH = 256;
/** What decoding a page costs beyond its bytes (a document made and dropped), in bytes of file. */
const PAGE_OVERHEAD_BYTES = 512;

/**
 * Summaries of many pages at once. An open page is summarised from its live document; any other
 * page from its files, cached under the signature of those files, so unchanged pages are never
 * read again. A page with a file sealed under a closed lock, or with a file that did not read, is
 * summarised from what opens but not cached, so that it is read again when next asked for.
 *
 * Each page's cached files are checked against the listing once and the result kept, until the
 * listing (kept current, see {@link PagesListing}) says that page's files changed: a search over
 * thousands of unchanged pages then only looks their summaries up.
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
  /** The listing the pages were last checked against, and the end of listening to its changes. */
  private listing: { pages: PagesListing; unwatch: () => void } | null = null;
  /**
   * Summaries of pages (by lower-cased id) whose cached files were found to be exactly what the
   * listing shows. Checked once, and kept until the listing says the page's files changed, so
   * that a search over thousands of unchanged pages only looks them up.
   */
  private readonly checked = new Map<string, PageSummary>();
  /**
   * Pages (by lower-cased id) a build read but could not cache (a file did not read), with the
   * files it found: they are read again when asked for, not left waiting for a build.
   */
  private readonly uncached = new Map<string, readonly StorageEntry[]>();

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
      // Only what this run summarised before they were back goes to the store: writing back the
      // thousands it holds already would keep the page busy just when the first search comes.
      for (const [key, summary] of this.cache) if (opened.stored.get(key) !== summary) this.keep(key, summary);
      markSearch(SUMMARY_MARKS.restored);
    })();
    return this.restoring;
  }

  /**
   * Page id → summary for each of `pageIds`, from one deep listing of the pages folder: an open
   * page's from its live document, a page checked against the listing from what was checked,
   * others checked now, or read.
   */
  async summaries(pageIds: Iterable<string>): Promise<Map<string, PageSummary>> {
    if (this.restoring) await this.restoring;
    markSearch(SEARCH_MARKS.restored);
    const listing = await this.pagesListing();
    markSearch(SEARCH_MARKS.listed);
    const result = new Map<string, PageSummary>();
    for (const pageId of pageIds) {
      const live = this.host.livePage(pageId);
      if (live?.isLoaded) {
        result.set(pageId, summarizePage(live.doc));
        continue;
      }
      const key = pageId.toLowerCase();
      // Unchanged pages are answered without a detour through the event loop: a listing of
      // thousands of pages must stay cheap.
      result.set(pageId, this.checked.get(key) ?? this.check(key, listing) ?? (await this.load(pageId, listing.files(key))));
    }
    markSearch(SEARCH_MARKS.summarised);
    return result;
  }

  /**
   * The summaries at hand of `pageIds`: an open page's from its live document, a page checked
   * against the listing from what was checked, a page without files as empty, a page under a
   * lock as {@link summaries} makes it (such pages are never built in the background). The other
   * pages are read only when they are few ({@link READ_WHEN_ASKED} at most); more are left out
   * and counted as `missing`, their summaries yet to be built.
   */
  async atHand(pageIds: Iterable<string>): Promise<{ summaries: Map<string, PageSummary>; missing: number }> {
    if (this.restoring) await this.restoring;
    markSearch(SEARCH_MARKS.restored);
    const listing = await this.pagesListing();
    markSearch(SEARCH_MARKS.listed);
    const summaries = new Map<string, PageSummary>();
    const unread: string[] = [];
    for (const pageId of pageIds) {
      const live = this.host.livePage(pageId);
      if (live?.isLoaded) {
        summaries.set(pageId, summarizePage(live.doc));
        continue;
      }
      const key = pageId.toLowerCase();
      const known = this.checked.get(key) ?? this.check(key, listing);
      const files = listing.files(key);
      if (known) summaries.set(pageId, known);
      else if (this.host.pageLock(pageId) !== null || files.length === 0 || this.builtUncached(key, files)) summaries.set(pageId, await this.load(pageId, files));
      else unread.push(pageId);
    }
    if (unread.length <= READ_WHEN_ASKED) {
      const read = await Promise.all(unread.map((pageId) => this.load(pageId, listing.files(pageId.toLowerCase()))));
      unread.forEach((pageId, i) => summaries.set(pageId, read[i]));
    }
    markSearch(SEARCH_MARKS.summarised);
    return { summaries, missing: unread.length <= READ_WHEN_ASKED ? 0 : unread.length };
  }

  /**
   * Summarises every page of `order()` outside the locks whose summary is missing or out of date,
   * in that order, and answers how many it read. Files are read a few pages ahead, as reading is
   * a round trip to the shell that leaves the thread free; each page is then decoded and summarised
   * as one job of `runner`, which keeps every slice of that work short. When `order()` answers a
   * new list (the user opened another section), the pages still to do follow it from then on.
   * Stops early once `stopped` answers true; otherwise the store then forgets pages not listed.
   */
  async build(order: () => readonly string[], runner: SliceRunner, stopped: () => boolean): Promise<number> {
    if (this.restoring) await this.restoring;
    const listing = await this.pagesListing();
    let ids = order();
    const todo = await this.due(ids, runner, stopped);
    const reading: { pageId: string; entries: readonly StorageEntry[]; files: Promise<PrefetchedStorage>; in: boolean }[] = [];
    let built = 0;
    while (!stopped() && (todo.length > 0 || reading.length > 0)) {
      if (order() !== ids) {
        ids = order();
        const left = new Set(todo);
        todo.splice(0, todo.length, ...ids.filter((id) => left.has(id)));
      }
      while (reading.length < READ_AHEAD && todo.length > 0) {
        const pageId = todo.shift()!;
        const entries = listing.files(pageId.toLowerCase());
        const one = { pageId, entries, files: PrefetchedStorage.read(this.host.storage, entries), in: false };
        void one.files.then(() => (one.in = true));
        reading.push(one);
      }
      const next = reading.shift()!;
      if (!next.in) {
        await next.files;
        // The read came in as an event of its own: the thread was the page's meanwhile.
        runner.released();
      }
      const files = await next.files;
      // A page read while its lock arrived is left for when it is asked for.
      if (this.host.pageLock(next.pageId) !== null) continue;
      // A failure leaves the page to be read when it is asked for.
      await runner.run(() => this.load(next.pageId, next.entries, files).catch(() => undefined), files.size + PAGE_OVERHEAD_BYTES);
      built++;
      const key = next.pageId.toLowerCase();
      if (!this.checked.has(key)) this.uncached.set(key, next.entries);
    }
    if (stopped()) return built;
    const listed = new Set(order().map((id) => id.toLowerCase()));
    for (const key of [...this.stored]) if (!listed.has(key)) this.unkeep(key);
    return built;
  }

  /** The pages of `ids` outside the locks, in that order, whose summaries are missing or out of date. */
  private async due(ids: readonly string[], runner: SliceRunner, stopped: () => boolean): Promise<string[]> {
    const listing = await this.pagesListing();
    const due: string[] = [];
    // Checking thousands of pages takes a while: in jobs of a few hundred, each of its own slice.
    for (let from = 0; from < ids.length && !stopped(); from += CHECK_BATCH) {
      const batch = ids.slice(from, from + CHECK_BATCH);
      await runner.run(() => {
        for (const pageId of batch) {
          const key = pageId.toLowerCase();
          if (this.checked.has(key) || this.host.pageLock(pageId) !== null) continue;
          if (listing.files(key).length > 0 && !this.check(key, listing)) due.push(pageId);
        }
      }, batch.length);
    }
    return due;
  }

  /** Whether a build read the page with the lower-cased id `key` at exactly `files` and could not cache its summary. */
  private builtUncached(key: string, files: readonly StorageEntry[]): boolean {
    const tried = this.uncached.get(key);
    return tried !== undefined && sameFiles(tried, files);
  }

  /** The listing to trust now; pages checked against another one are checked again. */
  private async pagesListing(): Promise<PagesListing> {
    const pages = await this.host.listPages();
    if (this.listing?.pages !== pages) {
      this.listing?.unwatch();
      this.checked.clear();
      const unwatch = pages.onChange((changed) => {
        for (const key of changed) this.checked.delete(key);
      });
      this.listing = { pages, unwatch };
    }
    return pages;
  }

  /**
   * The cached summary of the page with the lower-cased id `key` when it was made from exactly the
   * files `listing` shows, remembered as checked while that is the listing followed; else null.
   */
  private check(key: string, listing: PagesListing): PageSummary | null {
    const cached = this.cache.get(key);
    if (!cached || !sameFiles(cached.files, listing.files(key))) return null;
    if (this.listing?.pages === listing) this.checked.set(key, cached.summary);
    return cached.summary;
  }

  private async load(pageId: string, entries: readonly StorageEntry[], storage: FolderStorage = this.host.storage): Promise<PageSummary> {
    const key = pageId.toLowerCase();
    // The folder as it is named on disk, which may differ in case from the id asked for.
    const folder = entries.length > 0 ? entries[0].path.split('/')[1] : pageId;
    const file = new DeviceFileDoc({
      storage,
      dir: `${PAGES_DIR}/${folder}`,
      device: () => this.host.device(),
      codec: this.host.pageCodec(pageId),
    });
    try {
      await file.load([...entries]);
      const summary = summarizePage(file.doc);
      this.checked.delete(key);
      // A file that did not read may read next time (it was being written, or its rights
      // changed, which leaves its size and time as they were): a summary without it is answered
      // this once, and the page is read again when it is next asked for.
      if (!file.blocked && file.unreadable.size === 0) {
        const cached = { files: [...entries], summary };
        this.cache.set(key, cached);
        // Checked at once when the listing still shows these files: nothing changed while reading.
        if (this.listing) this.check(key, this.listing.pages);
        this.keep(key, cached);
      } else {
        this.cache.delete(key);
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
    const at = cached ? indexOfFile(cached.files, before) : -1;
    if (!cached || at < 0) return;
    cached.files = cached.files.map((file, i) => (i === at ? after : file));
    this.checked.delete(key);
    this.keep(key, cached);
  }

  /** Forgets the cached summary of one page (its files went away, or its lock closed). */
  drop(pageId: string): void {
    const key = pageId.toLowerCase();
    this.cache.delete(key);
    this.uncached.delete(key);
    this.checked.delete(key);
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
