import type { StorageEntry } from './FolderStorage';

/**
 * The files of a deep listing of `sayfalar`, grouped by page folder under the lower-cased page
 * id (the second path segment); entries directly in `sayfalar` are left out. With `only`
 * (lower-cased ids), other pages' files are skipped: a poll over thousands of pages needs only
 * the few that are open or purged, and grouping the rest would cost it most of its time.
 */
export function groupPageFiles(entries: StorageEntry[], only?: ReadonlySet<string>): Map<string, StorageEntry[]> {
  const groups = new Map<string, StorageEntry[]>();
  if (only && only.size === 0) return groups;
  for (const entry of entries) {
    const path = entry.path;
    const first = path.indexOf('/');
    const second = first < 0 ? -1 : path.indexOf('/', first + 1);
    if (second < 0) continue;
    let key = path.slice(first + 1, second);
    if (only && !only.has(key)) {
      key = key.toLowerCase();
      if (!only.has(key)) continue;
    } else if (!only) {
      key = key.toLowerCase();
    }
    const group = groups.get(key);
    if (group) group.push(entry);
    else groups.set(key, [entry]);
  }
  return groups;
}

/** The page folder's name as it is on disk (its case may differ from the id asked for). */
export function pageFolderName(entries: StorageEntry[], pageId: string): string {
  return entries.length > 0 ? entries[0].path.split('/')[1] : pageId;
}

function sameFile(a: StorageEntry, b: StorageEntry): boolean {
  return a.path === b.path && a.size === b.size && a.mtime === b.mtime;
}

/**
 * Whether two listings of a page's files are the same: every file with its size and time, so any
 * change to any of them counts. Compared field by field: thousands of pages are compared at a
 * time and must not build a string for each. Usually in the same order; another order still matches.
 */
export function sameFiles(a: readonly StorageEntry[], b: readonly StorageEntry[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    if (!sameFile(a[i], b[i])) return a.every((file) => b.some((other) => sameFile(file, other)));
  }
  return true;
}

/** Where `files` holds `file` with the same size and time, or -1. */
export function indexOfFile(files: readonly StorageEntry[], file: StorageEntry): number {
  return files.findIndex((other) => sameFile(other, file));
}
