import { DeviceFileDoc } from './DeviceFileDoc';
import type { FileCodec } from './FileCodec';
import type { FolderStorage, StorageEntry } from './FolderStorage';
import { PAGES_DIR } from './folderLayout';
import type { LivePage } from './LivePage';
import { summarizePage, type PageSummary } from './PageSummary';

/** What summaries need of the notes service. */
export interface SummaryHost {
  readonly storage: FolderStorage;
  device(): string;
  pageCodec(pageId: string): FileCodec;
  /** The page's live object, if it is open. */
  livePage(pageId: string): LivePage | undefined;
}

/**
 * Whether two listings of a page's files are the same: every file with its size and time, so any
 * change to any of them counts. Compared field by field: searches compare thousands of pages and
 * must not build a string for each.
 */
function sameFiles(a: readonly StorageEntry[], b: readonly StorageEntry[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    if (a[i].path !== b[i].path || a[i].size !== b[i].size || a[i].mtime !== b[i].mtime) return false;
  }
  return true;
}

interface CachedSummary {
  files: StorageEntry[];
  summary: PageSummary;
}

/**
 * Summaries of many pages at once. An open page is summarised from its live document; any other
 * page from its files, cached under the signature of those files, so unchanged pages are never
 * read again. A page with a file sealed under a closed lock is summarised from what opens but not
 * cached, so that it is read again once the lock opens.
 */
export class PageSummaries {
  private readonly cache = new Map<string, CachedSummary>();

  constructor(private readonly host: SummaryHost) {}

  /** Page id → summary for each of `pageIds`, from one deep listing of the pages folder. */
  async summaries(pageIds: Iterable<string>): Promise<Map<string, PageSummary>> {
    const groups = new Map<string, StorageEntry[]>();
    const start = PAGES_DIR.length + 1;
    for (const entry of await this.host.storage.list(PAGES_DIR, true)) {
      const end = entry.path.indexOf('/', start);
      if (end < 0) continue; // a file directly in the pages folder belongs to no page
      const key = entry.path.slice(start, end).toLowerCase();
      let group = groups.get(key);
      if (!group) groups.set(key, (group = []));
      group.push(entry);
    }
    const result = new Map<string, PageSummary>();
    for (const pageId of pageIds) {
      const entries = groups.get(pageId.toLowerCase()) ?? [];
      // Unchanged pages are answered without a detour through the event loop: a listing of
      // thousands of pages must stay cheap.
      result.set(pageId, this.known(pageId, entries) ?? (await this.load(pageId, entries)));
    }
    return result;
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
      if (!file.blocked) this.cache.set(key, { files: entries, summary });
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
    const cached = this.cache.get(pageId.toLowerCase());
    const at = cached ? cached.files.findIndex((file) => file.path === before.path && file.size === before.size && file.mtime === before.mtime) : -1;
    if (!cached || at < 0) return;
    cached.files = cached.files.map((file, i) => (i === at ? after : file));
  }

  /** Forgets the cached summary of one page (its files went away, or its lock closed). */
  drop(pageId: string): void {
    this.cache.delete(pageId.toLowerCase());
  }
}
