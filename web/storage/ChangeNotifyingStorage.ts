import type { FolderStorage, StorageEntry, StorageInfo } from './FolderStorage';

/**
 * Passes every operation to `inner` and calls `notify` after each successful `write` or
 * `remove`, so that the sync engine learns of local changes. A failed change does not notify.
 * Writes that must not notify (the sync engine's own downloads) go to `inner` directly.
 */
export class ChangeNotifyingStorage implements FolderStorage {
  constructor(
    readonly inner: FolderStorage,
    private readonly notify: () => void,
  ) {}

  info(): Promise<StorageInfo> {
    return this.inner.info();
  }

  list(dir: string, deep = false): Promise<StorageEntry[]> {
    return this.inner.list(dir, deep);
  }

  read(path: string): Promise<Uint8Array | null> {
    return this.inner.read(path);
  }

  async write(path: string, bytes: Uint8Array): Promise<StorageEntry> {
    const entry = await this.inner.write(path, bytes);
    this.notify();
    return entry;
  }

  async remove(path: string): Promise<void> {
    await this.inner.remove(path);
    this.notify();
  }
}
