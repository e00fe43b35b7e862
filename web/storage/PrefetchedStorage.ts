import type { FolderStorage, StorageEntry, StorageInfo } from './FolderStorage';

/** What one read answered: the bytes, null for a missing file, or the failure. */
type ReadOutcome = Uint8Array | null | Error;

/**
 * A storage whose reads of some files answer what was read before, at once; everything else goes
 * to the storage under it. Reading a page's files ahead, and opening them later through this,
 * lets the reading (round trips to the shell) overlap while the decoding runs in short slices.
 */
export class PrefetchedStorage implements FolderStorage {
  private constructor(
    private readonly storage: FolderStorage,
    private readonly reads: ReadonlyMap<string, ReadOutcome>,
  ) {}

  /** Reads the files of `entries` at once; a failed read is kept as its failure, answered when the file is read. */
  static async read(storage: FolderStorage, entries: readonly StorageEntry[]): Promise<PrefetchedStorage> {
    const outcomes = await Promise.all(
      entries.map((entry) => storage.read(entry.path).catch((error: unknown): ReadOutcome => (error instanceof Error ? error : new Error(String(error))))),
    );
    return new PrefetchedStorage(storage, new Map(entries.map((entry, i) => [entry.path, outcomes[i]])));
  }

  /** Bytes read ahead, in all. */
  get size(): number {
    let bytes = 0;
    for (const outcome of this.reads.values()) if (outcome instanceof Uint8Array) bytes += outcome.length;
    return bytes;
  }

  info(): Promise<StorageInfo> {
    return this.storage.info();
  }

  list(dir: string, deep?: boolean): Promise<StorageEntry[]> {
    return this.storage.list(dir, deep);
  }

  read(path: string): Promise<Uint8Array | null> {
    if (!this.reads.has(path)) return this.storage.read(path);
    const outcome = this.reads.get(path)!;
    return outcome instanceof Error ? Promise.reject(outcome) : Promise.resolve(outcome);
  }

  write(path: string, bytes: Uint8Array): Promise<StorageEntry> {
    return this.storage.write(path, bytes);
  }

  remove(path: string): Promise<void> {
    return this.storage.remove(path);
  }
}
