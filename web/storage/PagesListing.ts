import type { StorageEntry } from './FolderStorage';
import { PAGES_DIR } from './folderLayout';
import { groupPageFiles, sameFiles } from './pageFileGroups';

const PAGES_PREFIX = `${PAGES_DIR}/`;

/** The lower-cased page key of a path inside a page folder (`sayfalar/<id>/…` or the folder itself), else null. */
function pageKey(path: string): string | null {
  if (!path.startsWith(PAGES_PREFIX)) return null;
  const end = path.indexOf('/', PAGES_PREFIX.length);
  const name = end < 0 ? path.slice(PAGES_PREFIX.length) : path.slice(PAGES_PREFIX.length, end);
  return name === '' ? null : name.toLowerCase();
}

/** Whether `path` names a file directly in the pages folder, which belongs to no page. */
const isLoose = (path: string) => path.indexOf('/', PAGES_PREFIX.length) < 0;

/** Whether `path` is `target` or lies inside it. */
const within = (path: string, target: string) => path === target || path.startsWith(`${target}/`);

/**
 * A deep listing of the pages folder, grouped by page under the lower-cased page id, and kept
 * current one change at a time: an own write or removal, a new listing of one page folder, or a
 * whole new listing taking its place. Every change tells the listeners which pages' files it
 * changed, so that whoever checked something against the listing knows exactly what to check
 * again.
 *
 * A page's files are never changed in place: a change puts a new array in the page's place, so
 * that one handed out earlier (and kept beside a summary made from it) still shows what it
 * showed.
 */
export class PagesListing {
  private groups: Map<string, StorageEntry[]>;
  /** Files directly in the pages folder: no page's, but part of what a listing shows. */
  private loose: StorageEntry[];
  private flat: StorageEntry[] | null;
  private readonly listeners = new Set<(pages: ReadonlySet<string>) => void>();

  constructor(entries: StorageEntry[] = []) {
    this.groups = groupPageFiles(entries);
    this.loose = entries.filter((entry) => isLoose(entry.path));
    this.flat = entries;
  }

  /** The files of the page with the lower-cased id `key`, in whatever case its folders are named; empty when none. */
  files(key: string): readonly StorageEntry[] {
    return this.groups.get(key) ?? [];
  }

  /** The files of the one page folder `dir` (`sayfalar/<name>`), spelled exactly so. */
  folderFiles(dir: string): StorageEntry[] {
    const key = pageKey(dir);
    return key === null ? [] : this.files(key).filter((entry) => within(entry.path, dir));
  }

  /** Every file, as a new deep listing would show them (in some order). */
  entries(): StorageEntry[] {
    this.flat ??= [...this.loose, ...[...this.groups.values()].flat()];
    return this.flat;
  }

  /** Calls `listener` with the pages each change touched; answers its removal. */
  onChange(listener: (pages: ReadonlySet<string>) => void): () => void {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  }

  /** A file was written: `entry` is what a listing now shows for it. */
  written(entry: StorageEntry): void {
    if (!isLoose(entry.path)) return this.change(entry.path, [entry]);
    this.flat = null;
    this.loose = [...this.loose.filter((file) => file.path !== entry.path), entry];
  }

  /** `path` was removed: one file, or a page folder with all its files, or the whole pages folder. */
  removed(path: string): void {
    if (path === PAGES_DIR) return this.replace(new PagesListing());
    if (this.loose.some((file) => within(file.path, path))) {
      this.flat = null;
      this.loose = this.loose.filter((file) => !within(file.path, path));
    }
    this.change(path, []);
  }

  /** `dir`, one page folder, was listed anew: `entries` is what is in it now. */
  folderListed(dir: string, entries: StorageEntry[]): void {
    this.change(dir, entries);
  }

  /** Puts everything `listing` shows in place of what this one shows, telling the listeners which pages differ. */
  replace(listing: PagesListing): void {
    const changed = new Set<string>();
    for (const [key, files] of this.groups) if (!sameFiles(files, listing.files(key))) changed.add(key);
    for (const key of listing.groups.keys()) if (!this.groups.has(key)) changed.add(key);
    this.groups = listing.groups;
    this.loose = listing.loose;
    this.flat = listing.flat;
    this.tell(changed);
  }

  /** Puts `files` in place of whatever lies at or under `target`. */
  private change(target: string, files: StorageEntry[]): void {
    const key = pageKey(target);
    if (key === null) return;
    this.flat = null;
    const kept = this.files(key).filter((entry) => !within(entry.path, target));
    const group = [...kept, ...files];
    if (group.length > 0) this.groups.set(key, group);
    else this.groups.delete(key);
    this.tell(new Set([key]));
  }

  private tell(pages: ReadonlySet<string>): void {
    if (pages.size === 0) return;
    for (const listener of [...this.listeners]) listener(pages);
  }
}
