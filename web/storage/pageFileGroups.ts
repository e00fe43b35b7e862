import type { StorageEntry } from './FolderStorage';

/**
 * The files of a deep listing of `sayfalar`, grouped by page folder under the lower-cased page
 * id (the second path segment); entries directly in `sayfalar` are left out.
 */
export function groupPageFiles(entries: StorageEntry[]): Map<string, StorageEntry[]> {
  const groups = new Map<string, StorageEntry[]>();
  for (const entry of entries) {
    const segments = entry.path.split('/');
    if (segments.length < 3) continue;
    const key = segments[1].toLowerCase();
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
