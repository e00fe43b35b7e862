import { EarlyAnswers } from './EarlyAnswers';
import type { FolderStorage, StorageEntry, StorageInfo } from './FolderStorage';
import type { ShellInvoke } from './shellInvoke';
import { checkStoragePath } from './storagePath';

interface ShellEntry {
  yol: string;
  boyut: number;
  degisim: number;
}

interface ShellInfo {
  klasor: string;
  cihaz: string;
  varsayilan: boolean;
}

/**
 * The error for a rejected shell call: the shell's own text when it sent one, else `fallback`.
 * Without a fallback a rejection that is not a text goes on unchanged.
 */
function shellError(reason: unknown, fallback?: string): unknown {
  if (typeof reason === 'string' && reason !== '') return new Error(reason);
  return fallback === undefined ? reason : new Error(fallback);
}

/** The bridge hands raw answers over as a buffer, a typed array or a plain array of numbers. */
function toBytes(answer: unknown): Uint8Array | null {
  if (answer instanceof Uint8Array) return answer;
  if (answer instanceof ArrayBuffer) return new Uint8Array(answer);
  if (ArrayBuffer.isView(answer)) return new Uint8Array(answer.buffer, answer.byteOffset, answer.byteLength);
  if (Array.isArray(answer)) return Uint8Array.from(answer as number[]);
  return null;
}

/**
 * {@link FolderStorage} over the shell's `depo_*` commands. The path grammar is checked before
 * any call; `depo_oku`'s "yok" means a missing file. Rejections become errors with the shell's
 * text, or with "Dosya okunamadı." / "Dosya yazılamadı." / "Dosya silinemedi." when the shell
 * gave none. `canChange` is always true: the shell can move its folder. The first call of a kind
 * may be answered from `early`, the same call made while the page was still loading.
 */
export class ShellFolderStorage implements FolderStorage {
  constructor(
    private readonly invoke: ShellInvoke,
    private readonly early = new EarlyAnswers(),
  ) {}

  async info(): Promise<StorageInfo> {
    let answer: ShellInfo;
    try {
      answer = (await (this.early.take('depo_bilgi', '') ?? this.invoke('depo_bilgi', {}))) as ShellInfo;
    } catch (reason) {
      throw shellError(reason);
    }
    return { folder: answer.klasor, device: answer.cihaz, isDefault: answer.varsayilan, canChange: true };
  }

  async list(dir: string, deep = false): Promise<StorageEntry[]> {
    let answer: ShellEntry[];
    try {
      const early = deep ? undefined : this.early.take('depo_listele', dir);
      answer = (await (early ?? this.invoke('depo_listele', { dizin: dir, derin: deep }))) as ShellEntry[];
    } catch (reason) {
      throw shellError(reason);
    }
    return answer.map((entry) => ({ path: entry.yol, size: entry.boyut, mtime: entry.degisim }));
  }

  async read(path: string): Promise<Uint8Array | null> {
    checkStoragePath(path);
    let answer: unknown;
    try {
      answer = await (this.early.take('depo_oku', path) ?? this.invoke('depo_oku', { yol: path }));
    } catch (reason) {
      if (reason === 'yok') return null;
      throw shellError(reason, 'Dosya okunamadı.');
    }
    const bytes = toBytes(answer);
    if (!bytes) throw new Error('Dosya okunamadı.');
    return bytes;
  }

  async write(path: string, bytes: Uint8Array): Promise<StorageEntry> {
    checkStoragePath(path);
    this.early.drop();
    let answer: ShellEntry;
    try {
      answer = (await this.invoke('depo_yaz', bytes, { headers: { yol: path } })) as ShellEntry;
    } catch (reason) {
      throw shellError(reason, 'Dosya yazılamadı.');
    }
    return { path, size: answer.boyut, mtime: answer.degisim };
  }

  async remove(path: string): Promise<void> {
    checkStoragePath(path);
    this.early.drop();
    try {
      await this.invoke('depo_sil', { yol: path });
    } catch (reason) {
      throw shellError(reason, 'Dosya silinemedi.');
    }
  }
}
