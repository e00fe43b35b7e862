import { mkdir, readdir, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import type { FolderStorage, StorageEntry, StorageInfo } from '../FolderStorage';
import { checkStoragePath } from '../storagePath';

/**
 * {@link FolderStorage} over a real folder through Node's file system, for benchmarks and the
 * notes folders end-to-end tests start from only: it lists like the shell (descending from the
 * root or a top folder) but writes without the shell's atomic rename.
 */
export class NodeFolderStorage implements FolderStorage {
  constructor(
    readonly root: string,
    readonly device = 'bench',
  ) {}

  async info(): Promise<StorageInfo> {
    return { folder: this.root, device: this.device, isDefault: false, canChange: false };
  }

  async list(dir: string, deep = false): Promise<StorageEntry[]> {
    let names;
    try {
      names = await readdir(join(this.root, dir), { withFileTypes: true });
    } catch {
      return [];
    }
    const pieces = dir === '' ? 0 : dir.split('/').length;
    const entries: StorageEntry[] = [];
    for (const item of names) {
      const path = dir === '' ? item.name : `${dir}/${item.name}`;
      if (item.isDirectory()) {
        if (deep && pieces < 2) entries.push(...(await this.list(path, true)));
      } else if (item.isFile()) {
        const info = await stat(join(this.root, path));
        entries.push({ path, size: info.size, mtime: Math.floor(info.mtimeMs) });
      }
    }
    return entries;
  }

  async read(path: string): Promise<Uint8Array | null> {
    checkStoragePath(path);
    try {
      return new Uint8Array(await readFile(join(this.root, path)));
    } catch (error) {
      if ((error as NodeJS.ErrnoException).code === 'ENOENT') return null;
      throw error;
    }
  }

  async write(path: string, bytes: Uint8Array): Promise<StorageEntry> {
    checkStoragePath(path);
    const file = join(this.root, path);
    await mkdir(dirname(file), { recursive: true });
    await writeFile(file, bytes);
    const info = await stat(file);
    return { path, size: info.size, mtime: Math.floor(info.mtimeMs) };
  }

  async remove(path: string): Promise<void> {
    checkStoragePath(path);
    await rm(join(this.root, path), { recursive: true, force: true });
  }
}
