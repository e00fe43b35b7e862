import type { FolderStorage } from '../storage/FolderStorage';
import { SYNC_DIR } from '../storage/folderLayout';
import { syncPathKind } from './fileKinds';

/** What the last pass saw of one path. */
export interface FileSyncRecord {
  /** The local change signature after the last transfer ("" when none was seen). */
  l: string;
  /** The remote tag after the last transfer ("" when none was seen). */
  r: string;
  /** Whole-file kinds: the lock of the content last transferred, "" for plain content. */
  s?: string;
  /** Documents: the signature pair whose merge failed, `<local>|<remote>`. */
  x?: string;
}

/** One device's sync record for one account and folder. */
export interface SyncState {
  account: string;
  files: Record<string, FileSyncRecord>;
}

/** This device's state file. */
export function syncStatePath(device: string): string {
  return `${SYNC_DIR}/${device}.json`;
}

const encoder = new TextEncoder();
const decoder = new TextDecoder();

/**
 * The stored state of `device` when it belongs to `account` ("<account>/<folderId>"); otherwise,
 * or when the file is missing or unreadable, an empty one, so another account starts afresh.
 */
export async function loadSyncState(storage: FolderStorage, device: string, account: string): Promise<SyncState> {
  const fresh: SyncState = { account, files: emptyFiles() };
  let bytes: Uint8Array | null;
  try {
    bytes = await storage.read(syncStatePath(device));
  } catch {
    return fresh;
  }
  if (bytes === null) return fresh;
  try {
    const value = JSON.parse(decoder.decode(bytes)) as Record<string, unknown> | null;
    if (!value || value.account !== account) return fresh;
    const files = value.files;
    if (typeof files !== 'object' || files === null || Array.isArray(files)) return fresh;
    const kept = emptyFiles();
    for (const [path, record] of Object.entries(files as Record<string, unknown>)) {
      if (isRecord(record) && syncPathKind(path)) kept[path] = record;
    }
    return { account, files: kept };
  } catch {
    return fresh;
  }
}

/**
 * A record set without a prototype: the file is shared through the folder, and a key such as
 * `__proto__` must stay a key, not become the object's prototype.
 */
export function emptyFiles(): Record<string, FileSyncRecord> {
  return Object.create(null) as Record<string, FileSyncRecord>;
}

/** Writes the state file compactly; failures pass to the caller. */
export async function saveSyncState(storage: FolderStorage, device: string, state: SyncState): Promise<void> {
  await storage.write(syncStatePath(device), encoder.encode(JSON.stringify(state)));
}

function isRecord(value: unknown): value is FileSyncRecord {
  if (typeof value !== 'object' || value === null) return false;
  const { l, r, s, x } = value as Record<string, unknown>;
  return typeof l === 'string' && typeof r === 'string' && (s === undefined || typeof s === 'string') && (x === undefined || typeof x === 'string');
}
