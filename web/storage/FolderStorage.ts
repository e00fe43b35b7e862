/** Where the notes are and who this device is. */
export interface StorageInfo {
  /** The notes folder as the storage names it (an absolute path for the shell). */
  folder: string;
  /** This device's id: 1 to 16 ASCII letters and digits; it names every file this device writes. */
  device: string;
  /** The folder is the default notes location. */
  isDefault: boolean;
  /** The user may move the notes to another folder. */
  canChange: boolean;
}

/**
 * One file of a listing, and what `write` answers. `size` and `mtime` are only ever joined
 * into a change signature and compared for equality, never interpreted.
 */
export interface StorageEntry {
  /** Path from the folder root, segments joined by "/". */
  path: string;
  size: number;
  mtime: number;
}

/**
 * The only way the application reaches the notes folder.
 *
 * Contract every implementation keeps:
 * - a file's (`size`, `mtime`) pair differs after every change of its content, and the entry
 *   `write` answers equals what a later `list` reports for that file;
 * - `read`, `write` and `remove` reject with "Geçersiz yol: <path>" for a path outside the
 *   path grammar, before touching anything;
 * - `list` of a folder that does not exist answers an empty list; `deep` also reaches the files of
 *   sub-folders (with at most three path segments this means the page folders of a top folder);
 * - `read` answers null for a missing file; `remove` of a missing path succeeds and removes a
 *   whole folder when the path names one.
 */
export interface FolderStorage {
  info(): Promise<StorageInfo>;
  list(dir: string, deep?: boolean): Promise<StorageEntry[]>;
  read(path: string): Promise<Uint8Array | null>;
  write(path: string, bytes: Uint8Array): Promise<StorageEntry>;
  remove(path: string): Promise<void>;
}

/** The change signature `<size>:<mtime>` by which consumers notice that a file changed. */
export function entrySignature(entry: StorageEntry): string {
  return `${entry.size}:${entry.mtime}`;
}
