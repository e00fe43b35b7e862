import type { FolderStorage, StorageEntry, StorageInfo } from '../FolderStorage';
import { MemoryFolderStorage } from './MemoryFolderStorage';

/**
 * One notes folder in memory shared by several devices, as a file-sync service would make it:
 * each device sees the same files through its own {@link FolderStorage} that answers its own
 * device id. All devices share one clock, so every write gets a fresh signature.
 */
export class SharedFolder {
  readonly files = new MemoryFolderStorage('ortak');

  /** The folder as the device `device` sees it. */
  device(device: string): FolderStorage {
    const files = this.files;
    return {
      async info(): Promise<StorageInfo> {
        return { ...(await files.info()), device };
      },
      list: (dir: string, deep?: boolean): Promise<StorageEntry[]> => files.list(dir, deep),
      read: (path: string) => files.read(path),
      write: (path: string, bytes: Uint8Array) => files.write(path, bytes),
      remove: (path: string) => files.remove(path),
    };
  }
}
