import type { FolderStorage, StorageEntry, StorageInfo } from '../FolderStorage';
import { checkStoragePath } from '../storagePath';

interface StoredFile {
  bytes: Uint8Array;
  mtime: number;
}

type Operation = 'info' | 'list' | 'read' | 'write' | 'remove';

/**
 * A {@link FolderStorage} in memory for tests, keeping the storage contract: every write gets a
 * modification time above every earlier one (so each content change yields a new signature even
 * under fake timers), `write` answers exactly what `list` later reports, and deep listings reach
 * as far as the shell's (sub-folders of the root and of top folders only).
 */
export class MemoryFolderStorage implements FolderStorage {
  readonly files = new Map<string, StoredFile>();
  /** Number of calls per operation, for tests that check what was (not) touched. */
  readonly calls: Record<Operation, number> = { info: 0, list: 0, read: 0, write: 0, remove: 0 };
  /** Operations that fail with the given message until cleared. */
  readonly failures: Partial<Record<Operation, string>> = {};
  /** Paths whose reads fail with the given message, as the shell answers for a file it cannot read. */
  readonly readFailures = new Map<string, string>();
  private clock = 0;

  constructor(
    readonly device = 'cihaz1',
    readonly folder = '/notlar',
  ) {}

  private begin(operation: Operation): void {
    this.calls[operation]++;
    const failure = this.failures[operation];
    if (failure !== undefined) throw new Error(failure);
  }

  async info(): Promise<StorageInfo> {
    this.begin('info');
    return { folder: this.folder, device: this.device, isDefault: true, canChange: true };
  }

  async list(dir: string, deep = false): Promise<StorageEntry[]> {
    this.begin('list');
    const base = dir === '' ? [] : dir.split('/').filter((piece) => piece !== '');
    const entries: StorageEntry[] = [];
    for (const [path, file] of this.files) {
      const segments = path.split('/');
      if (segments.length <= base.length || base.some((piece, i) => segments[i] !== piece)) continue;
      // One level more per descent, and descending only from the root or a top folder.
      const maxDepth = deep ? Math.max(base.length + 1, 3) : base.length + 1;
      if (segments.length > maxDepth) continue;
      entries.push({ path, size: file.bytes.length, mtime: file.mtime });
    }
    return entries;
  }

  async read(path: string): Promise<Uint8Array | null> {
    checkStoragePath(path);
    this.begin('read');
    const failure = this.readFailures.get(path);
    if (failure !== undefined) throw new Error(failure);
    const file = this.files.get(path);
    return file ? file.bytes.slice() : null;
  }

  async write(path: string, bytes: Uint8Array): Promise<StorageEntry> {
    checkStoragePath(path);
    this.begin('write');
    return this.put(path, bytes);
  }

  async remove(path: string): Promise<void> {
    checkStoragePath(path);
    this.begin('remove');
    for (const key of [...this.files.keys()]) if (key === path || key.startsWith(`${path}/`)) this.files.delete(key);
  }

  /** Replaces a file's bytes as another program would, keeping the contract's new signature. */
  put(path: string, bytes: Uint8Array): StorageEntry {
    const mtime = Math.max(Date.now(), this.clock + 1);
    this.clock = mtime;
    this.files.set(path, { bytes: bytes.slice(), mtime });
    return { path, size: bytes.length, mtime };
  }

  /** Paths of the stored files under `dir`, sorted. */
  paths(dir = ''): string[] {
    return [...this.files.keys()].filter((path) => dir === '' || path.startsWith(`${dir}/`)).sort();
  }
}
