import type { FolderStorage, StorageEntry, StorageInfo } from './FolderStorage';
import { PAGES_DIR } from './folderLayout';

const PAGES_PREFIX = `${PAGES_DIR}/`;

/**
 * Passes every operation to `inner` and remembers the last deep listing of the pages folder,
 * kept current with the writes and removals made through it. A search can then take a listing a
 * few seconds old (the poll lists the folder every few seconds anyway) instead of asking for the
 * whole folder again through the bridge on every keystroke. Changes made past this object (the
 * sync engine's downloads, other devices) show from the next listing on; the service forgets the
 * listing at every poll, so they are never missed for longer than a poll.
 */
export class RecentListingStorage implements FolderStorage {
  private listing: { startedAt: number; entries: StorageEntry[] } | null = null;
  /** Own changes since the listing: path → its entry, or null once removed. */
  private readonly changes = new Map<string, StorageEntry | null>();
  /** Folders removed since the listing, each with a trailing "/". */
  private readonly removedFolders: string[] = [];
  /** Counts own changes under the pages folder, to notice one made while a listing was under way. */
  private changeCount = 0;
  /** The deep listing of the pages folder under way, with the count of own changes when it began. */
  private underWay: { changeCount: number; entries: Promise<StorageEntry[]> } | null = null;

  constructor(
    readonly inner: FolderStorage,
    private readonly now: () => number = () => Date.now(),
  ) {}

  info(): Promise<StorageInfo> {
    return this.inner.info();
  }

  async list(dir: string, deep = false): Promise<StorageEntry[]> {
    // Taken before asking: whatever changes while the listing is made counts as after it.
    const startedAt = this.now();
    const changesBefore = this.changeCount;
    const entries = await this.inner.list(dir, deep);
    if (deep && dir === PAGES_DIR) {
      // An own change that landed while listing may or may not be in the answer: keep nothing.
      const raced = this.changeCount !== changesBefore;
      this.listing = raced ? null : { startedAt, entries };
      this.changes.clear();
      this.removedFolders.length = 0;
    }
    return entries;
  }

  /**
   * A new deep listing of the pages folder, or the one already under way while no own change was
   * made since it began: on thousands of pages a listing takes long, and those asking at once
   * (the summaries being built, the first search) need not wait for one each.
   */
  listPages(): Promise<StorageEntry[]> {
    if (this.underWay?.changeCount === this.changeCount) return this.underWay.entries;
    const underWay = { changeCount: this.changeCount, entries: this.list(PAGES_DIR, true) };
    this.underWay = underWay;
    const over = () => {
      if (this.underWay === underWay) this.underWay = null;
    };
    underWay.entries.then(over, over);
    return underWay.entries;
  }

  read(path: string): Promise<Uint8Array | null> {
    return this.inner.read(path);
  }

  async write(path: string, bytes: Uint8Array): Promise<StorageEntry> {
    const entry = await this.inner.write(path, bytes);
    if (!path.startsWith(PAGES_PREFIX)) return entry;
    this.changeCount++;
    if (this.listing) this.changes.set(entry.path, entry);
    return entry;
  }

  async remove(path: string): Promise<void> {
    await this.inner.remove(path);
    if (path !== PAGES_DIR && !path.startsWith(PAGES_PREFIX)) return;
    this.changeCount++;
    if (!this.listing) return;
    if (path === PAGES_DIR) this.listing = null;
    else if (path.startsWith(PAGES_PREFIX)) {
      const folder = `${path}/`;
      for (const changed of [...this.changes.keys()]) if (changed.startsWith(folder)) this.changes.delete(changed);
      this.changes.set(path, null);
      this.removedFolders.push(folder);
    }
  }

  /**
   * Drops the remembered listing. The poll calls this: it no longer lists the whole pages folder,
   * so a listing kept past a poll could miss what another device wrote before it.
   */
  forget(): void {
    this.listing = null;
    this.underWay = null;
    this.changes.clear();
    this.removedFolders.length = 0;
  }

  /**
   * The last deep listing of the pages folder with this object's own changes since applied, when
   * that listing began at most `maxAgeMs` ago; else null.
   */
  recentPages(maxAgeMs: number): StorageEntry[] | null {
    const listing = this.listing;
    if (!listing || this.now() - listing.startedAt > maxAgeMs) return null;
    if (this.changes.size > 0 || this.removedFolders.length > 0) {
      const gone = (path: string) => this.removedFolders.some((folder) => path.startsWith(folder));
      const entries = listing.entries.filter((entry) => !this.changes.has(entry.path) && !gone(entry.path));
      for (const entry of this.changes.values()) if (entry) entries.push(entry);
      listing.entries = entries;
      this.changes.clear();
      this.removedFolders.length = 0;
    }
    return listing.entries;
  }
}
