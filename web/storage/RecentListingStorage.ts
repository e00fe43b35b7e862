import type { FolderStorage, StorageEntry, StorageInfo } from './FolderStorage';
import { PAGES_DIR } from './folderLayout';
import { PagesListing } from './PagesListing';

const PAGES_PREFIX = `${PAGES_DIR}/`;

/** An own change under the pages folder: a file written, or a path removed. */
type OwnChange = { written: StorageEntry } | { removed: string };

/** A page folder's path (`sayfalar/<name>`), as opposed to the pages folder or a file. */
const isPageFolder = (dir: string) => dir.startsWith(PAGES_PREFIX) && dir.indexOf('/', PAGES_PREFIX.length) < 0;

/**
 * Passes every operation to `inner` and keeps the last deep listing of the pages folder current
 * with what passes through it: its own writes and removals, and every new listing of a page
 * folder or of the whole pages folder. An own change made while a listing was under way is
 * applied to that listing's answer too, so a listing is never wrong about this device's own
 * files whatever the order.
 *
 * What changes past this object (another device's files arriving, the sync engine's downloads)
 * shows only from the next listing of the pages folder on. So the kept listing is trusted (see
 * {@link recentPages}) only for a while after that listing began, and until the service calls
 * {@link forget} (an asked refresh, a poll that found the tree changed, an idle poll); after that
 * it is kept only to tell which pages the next listing changed.
 */
export class RecentListingStorage implements FolderStorage {
  /** The kept listing; null until the first deep listing of the pages folder. */
  private kept: PagesListing | null = null;
  /** When the kept listing's newest listing began, its number and the poll round it began in. */
  private keptFrom = { startedAt: 0, number: 0, round: -1 };
  /** Own changes under the pages folder while listings are under way, numbered from {@link logStart}. */
  private readonly log: OwnChange[] = [];
  private logStart = 0;
  private listingsUnderWay = 0;
  private listingCount = 0;
  /** Counts polls: a listing begun in an earlier round is never trusted. */
  private round = 0;
  /** The deep listing of the pages folder under way, shared by whoever asks in the same round. */
  private underWay: { round: number; listing: Promise<PagesListing> } | null = null;

  constructor(
    readonly inner: FolderStorage,
    private readonly now: () => number = () => Date.now(),
  ) {}

  info(): Promise<StorageInfo> {
    return this.inner.info();
  }

  async list(dir: string, deep = false): Promise<StorageEntry[]> {
    const whole = deep && dir === PAGES_DIR;
    if (!whole && !isPageFolder(dir)) return this.inner.list(dir, deep);
    // Taken before asking: whatever changes while the listing is made counts as after it.
    const begun = { startedAt: this.now(), number: ++this.listingCount, round: this.round };
    const from = this.logStart + this.log.length;
    this.listingsUnderWay++;
    try {
      const entries = await this.inner.list(dir, deep);
      const raced = this.log.slice(from - this.logStart);
      if (whole) this.keepListing(entries, raced, begun);
      else if (this.kept) this.kept.folderListed(dir, this.applied(entries, raced, dir));
      return entries;
    } finally {
      if (--this.listingsUnderWay === 0) {
        this.logStart += this.log.length;
        this.log.length = 0;
      }
    }
  }

  /** Takes a new listing of the whole pages folder in the kept one's place, unless a newer one is kept already. */
  private keepListing(entries: StorageEntry[], raced: OwnChange[], begun: typeof this.keptFrom): void {
    if (begun.number < this.keptFrom.number) return;
    const fresh = new PagesListing(entries);
    for (const change of raced) {
      if ('written' in change) fresh.written(change.written);
      else fresh.removed(change.removed);
    }
    if (this.kept) this.kept.replace(fresh);
    else this.kept = fresh;
    this.keptFrom = begun;
  }

  /** A page folder's listing with the own changes in it that raced with it applied. */
  private applied(entries: StorageEntry[], raced: OwnChange[], dir: string): StorageEntry[] {
    if (raced.length === 0) return entries;
    const folder = new PagesListing(entries);
    for (const change of raced) {
      if ('written' in change) folder.written(change.written);
      else folder.removed(change.removed);
    }
    return folder.folderFiles(dir);
  }

  /**
   * A new deep listing of the pages folder, kept: the one already under way when it began in the
   * same poll round (on thousands of pages a listing takes long, and those asking at once, such
   * as the summaries being checked and the first search, need not wait for one each).
   */
  listPages(): Promise<PagesListing> {
    if (this.underWay?.round === this.round) return this.underWay.listing;
    const underWay = { round: this.round, listing: this.list(PAGES_DIR, true).then(() => this.kept!) };
    this.underWay = underWay;
    const over = () => {
      if (this.underWay === underWay) this.underWay = null;
    };
    underWay.listing.then(over, over);
    return underWay.listing;
  }

  read(path: string): Promise<Uint8Array | null> {
    return this.inner.read(path);
  }

  async write(path: string, bytes: Uint8Array): Promise<StorageEntry> {
    const entry = await this.inner.write(path, bytes);
    if (!path.startsWith(PAGES_PREFIX)) return entry;
    if (this.listingsUnderWay > 0) this.log.push({ written: entry });
    this.kept?.written(entry);
    return entry;
  }

  async remove(path: string): Promise<void> {
    await this.inner.remove(path);
    if (path !== PAGES_DIR && !path.startsWith(PAGES_PREFIX)) return;
    if (this.listingsUnderWay > 0) this.log.push({ removed: path });
    this.kept?.removed(path);
    // The whole folder went: nothing listed before is worth trusting.
    if (path === PAGES_DIR) this.forget();
  }

  /**
   * Ends the trust in the kept listing and in one under way: what happened on disk before this
   * call shows only in a listing begun after it.
   */
  forget(): void {
    this.round++;
    this.underWay = null;
  }

  /**
   * The kept listing, when the listing it comes from began in this poll round and at most
   * `maxAgeMs` ago; else null.
   */
  recentPages(maxAgeMs: number): PagesListing | null {
    const from = this.keptFrom;
    if (!this.kept || from.round !== this.round || this.now() - from.startedAt > maxAgeMs) return null;
    return this.kept;
  }

  /** The kept listing whether trusted or not (see {@link recentPages}), or null before the first. */
  lastPages(): PagesListing | null {
    return this.kept;
  }
}
