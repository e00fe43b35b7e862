import type { FolderStorage, StorageEntry } from './FolderStorage';
import { HISTORY_DIR, PAGES_DIR } from './folderLayout';
import type { LivePages } from './LivePages';
import { groupPageFiles, pageFolderName } from './pageFileGroups';
import { isUuid } from './uuid';

/** What a poll of the pages needs of the notes service. */
export interface PagePollHost {
  readonly storage: FolderStorage;
  readonly pages: LivePages;
  readonly index: { drop(pageId: string): void };
  readonly tree: { purgedIds(): string[] };
}

/** How many purged pages already looked at are looked at again per poll, in turn. */
export const PURGED_RECHECKS_PER_POLL = 4;

/** Above this many purged pages to look at in one poll, one listing of the whole pages folder is cheaper than one per page. */
export const FOLDER_LISTINGS_AT_MOST = 16;

/**
 * The pages' share of a poll: every open page is merged with a fresh listing of its own folder,
 * and purged pages lose their files. Only those folders are listed, never the whole pages
 * folder: on thousands of pages that listing alone would cost each idle poll more than
 * everything else it does, and nothing is read unless a listed file's signature changed.
 *
 * A page purged since the last poll has its folder looked at once at once; after that, files
 * another device writes late for a purged page are found by a slow round over the older purged
 * pages, a few per poll, because that list only grows. When many are due at once (the first
 * poll after start-up on a folder with a long purge history), one listing of the pages folder
 * serves them all.
 */
export class PagePoll {
  /** Lower-cased purged ids whose folders were looked at at least once. */
  private readonly looked = new Set<string>();
  private turn = 0;

  constructor(private readonly host: PagePollHost) {}

  async run(): Promise<void> {
    const { pages } = this.host;
    for (const page of pages.all().filter((live) => live.isLoaded)) await page.file.load();
    const purged = this.host.tree.purgedIds().filter((id) => isUuid(id));
    for (const id of purged) pages.discard(id);
    const due = this.due(purged);
    if (due.length > FOLDER_LISTINGS_AT_MOST) {
      const groups = groupPageFiles(await this.host.storage.list(PAGES_DIR, true), new Set(due.map((id) => id.toLowerCase())));
      for (const id of due) await this.removeFiles(id, groups.get(id.toLowerCase()) ?? []);
    } else {
      for (const id of due) await this.removeFiles(id);
    }
    for (const id of due) this.looked.add(id.toLowerCase());
  }

  /** The purged ids never looked at, and the next few of the others in turn. */
  private due(purged: string[]): string[] {
    const fresh = purged.filter((id) => !this.looked.has(id.toLowerCase()));
    const older = purged.filter((id) => this.looked.has(id.toLowerCase()));
    const again: string[] = [];
    for (let i = 0; i < Math.min(PURGED_RECHECKS_PER_POLL, older.length); i++) again.push(older[(this.turn + i) % older.length]);
    this.turn = older.length === 0 ? 0 : (this.turn + again.length) % older.length;
    return [...fresh, ...again];
  }

  /**
   * Removes a purged page's folders when they still hold files: from a listing's group of the
   * page when given, else its own folder as the tree spells the id and the lower-case one.
   */
  private async removeFiles(id: string, group?: StorageEntry[]): Promise<void> {
    const names = group ? [pageFolderName(group, id)] : [...new Set([id, id.toLowerCase()])];
    for (const name of names) {
      const files = group ?? (await this.host.storage.list(`${PAGES_DIR}/${name}`, true).catch(() => []));
      if (files.length === 0) continue;
      await this.host.storage.remove(`${PAGES_DIR}/${name}`).catch(() => undefined);
      await this.host.storage.remove(`${HISTORY_DIR}/${id}`).catch(() => undefined);
      this.host.index.drop(id);
    }
  }
}
