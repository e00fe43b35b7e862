import { entrySignature, type FolderStorage, type StorageEntry } from '../storage/FolderStorage';
import { HISTORY_DIR, IMAGES_DIR, PAGES_DIR, SEALED_IMAGE_SUFFIX, TREE_DIR } from '../storage/folderLayout';
import type { RemoteEntry, RemoteFolder } from './CloudProvider';
import { syncPathKind, type SyncPath } from './fileKinds';
import type { SyncKeyring } from './mergeDocFiles';
import type { CountedChange, PassContext, PassCounters, PathSides } from './PassContext';
import { SyncError } from './SyncError';
import type { FileSyncRecord, SyncState } from './SyncState';
import { syncDocPath } from './syncDocPath';
import { syncFilePath } from './syncFilePath';

/** Versions kept per page across both sides; older ones are removed on both. */
export const VERSIONS_KEPT = 60;
/** Changes between two writes of the state file during a pass. */
export const CHECKPOINT_EVERY = 25;
/** Failures in a row that end a pass. */
const FAILURES_IN_A_ROW = 3;

/** What one pass works on and with. */
export interface PassInput {
  /** The notes folder, unwrapped: writes here do not count as local changes. */
  storage: FolderStorage;
  remote: RemoteFolder;
  state: SyncState;
  device: string;
  purgedIds: () => string[];
  sealedImageIds: () => string[];
  keyring: SyncKeyring;
  /** Runs once the tree files are in line, before pages and images, so the new tree decides about them. */
  afterTree: () => Promise<void>;
  /** Writes the state file; called every 25 changes. */
  checkpoint: () => Promise<void>;
  /** True once the pass's connection is no longer the current one. */
  cancelled: () => boolean;
}

async function localEntries(storage: FolderStorage, kinds: Map<string, SyncPath>): Promise<Map<string, StorageEntry>> {
  const listings = await Promise.all([
    storage.list(TREE_DIR),
    storage.list(PAGES_DIR, true),
    storage.list(HISTORY_DIR, true),
    storage.list(IMAGES_DIR),
    storage.list(''),
  ]);
  const entries = new Map<string, StorageEntry>();
  for (const entry of listings.flat()) if (classify(kinds, entry.path)) entries.set(entry.path, entry);
  return entries;
}

/** The first remote entry of each name, and the later ones of the same name. */
function remoteEntries(listing: RemoteEntry[], kinds: Map<string, SyncPath>): { first: Map<string, RemoteEntry>; duplicates: Map<string, RemoteEntry[]> } {
  const first = new Map<string, RemoteEntry>();
  const duplicates = new Map<string, RemoteEntry[]>();
  for (const entry of listing) {
    if (!classify(kinds, entry.name)) continue;
    if (!first.has(entry.name)) first.set(entry.name, entry);
    else duplicates.set(entry.name, [...(duplicates.get(entry.name) ?? []), entry]);
  }
  return { first, duplicates };
}

/** Versions beyond the newest 60 of their page, counting both sides. */
function trimmedVersions(kinds: Map<string, SyncPath>): Set<string> {
  const byPage = new Map<string, { path: string; time: number }[]>();
  for (const [path, kind] of kinds) {
    if (kind.kind !== 'version') continue;
    byPage.set(kind.pageId, [...(byPage.get(kind.pageId) ?? []), { path, time: kind.time }]);
  }
  const marked = new Set<string>();
  for (const versions of byPage.values()) {
    if (versions.length <= VERSIONS_KEPT) continue;
    versions.sort((a, b) => b.time - a.time || (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
    for (const { path } of versions.slice(VERSIONS_KEPT)) marked.add(path);
  }
  return marked;
}

/** The kind of a path, worked out once per pass. */
function classify(kinds: Map<string, SyncPath>, path: string): SyncPath | null {
  const known = kinds.get(path);
  if (known) return known;
  const kind = syncPathKind(path);
  if (kind) kinds.set(path, kind);
  return kind;
}

function lowerSet(ids: string[]): Set<string> {
  return new Set(ids.map((id) => id.toLowerCase()));
}

/**
 * One sync pass: lists both sides, then brings every path of a known kind in line, the tree
 * first. Single files may fail without ending the pass, unless three fail in a row; a lost grant
 * ends it at once. Answers what it changed, or fails with a retry error counting the failures.
 */
export async function syncPass(input: PassInput): Promise<PassCounters> {
  const kinds = new Map<string, SyncPath>();
  const [locals, listing] = await Promise.all([localEntries(input.storage, kinds), input.remote.list()]);
  const remotes = remoteEntries(listing, kinds);
  let purged = lowerSet(input.purgedIds());
  let sealed = lowerSet(input.sealedImageIds());
  const paths = [...kinds.keys()].sort();
  const marked = trimmedVersions(kinds);
  const treeFirst = [...paths.filter((path) => path.startsWith(`${TREE_DIR}/`)), ...paths.filter((path) => !path.startsWith(`${TREE_DIR}/`))];

  const counters: PassCounters = { uploaded: 0, downloaded: 0, merged: 0, removed: 0 };
  let sinceCheckpoint = 0;
  const context: PassContext = {
    storage: input.storage,
    remote: input.remote,
    state: input.state,
    device: input.device,
    keyring: input.keyring,
    async count(change: CountedChange) {
      counters[change]++;
      if (++sinceCheckpoint < CHECKPOINT_EVERY) return;
      sinceCheckpoint = 0;
      await input.checkpoint().catch(() => undefined);
    },
  };

  const removable = (path: string, kind: SyncPath): boolean => {
    if (kind.kind === 'doc' || kind.kind === 'version') {
      if (kind.pageId !== null && purged.has(kind.pageId)) return true;
      return marked.has(path);
    }
    if (kind.kind !== 'image' || kind.sealed || !sealed.has(kind.imageId)) return false;
    const twin = path + SEALED_IMAGE_SUFFIX;
    return locals.has(twin) || remotes.first.has(twin);
  };

  let failures = 0;
  let inARow = 0;
  let firstFailure: unknown = null;
  let treeDone = false;
  for (const path of treeFirst) {
    if (input.cancelled()) break;
    if (!treeDone && !path.startsWith(`${TREE_DIR}/`)) {
      treeDone = true;
      await input.afterTree().catch(() => undefined);
      purged = lowerSet(input.purgedIds());
      sealed = lowerSet(input.sealedImageIds());
    }
    const kind = kinds.get(path)!;
    const sides: PathSides = { path, local: locals.get(path), remote: remotes.first.get(path), duplicates: remotes.duplicates.get(path) ?? [] };
    if (inLine(sides, input.state.files[path]) && !removable(path, kind)) {
      inARow = 0;
      continue;
    }
    try {
      if (removable(path, kind)) await removeEverywhere(context, sides);
      else if (kind.kind === 'doc') await syncDocPath(context, sides);
      else await syncFilePath(context, sides, kind.kind === 'readme');
      inARow = 0;
    } catch (error) {
      if (error instanceof SyncError && error.kind === 'auth') throw error;
      failures++;
      if (failures === 1) firstFailure = error;
      if (++inARow === FAILURES_IN_A_ROW) throw error;
    }
  }

  for (const path of Object.keys(input.state.files)) {
    if (!locals.has(path) && !remotes.first.has(path)) delete input.state.files[path];
  }
  if (failures > 0) {
    const message = firstFailure instanceof Error && firstFailure.message ? firstFailure.message : 'bilinmeyen hata';
    throw new SyncError(`${failures} dosya eşitlenemedi; yeniden denenecek. (${message})`, 'retry');
  }
  return counters;
}

/**
 * Whether both sides still hold what the last pass recorded, so the path needs nothing; checked
 * without a detour through the path steps, since that is nearly every path of nearly every pass.
 */
function inLine(sides: PathSides, seen: FileSyncRecord | undefined): boolean {
  const { local, remote, duplicates } = sides;
  return seen !== undefined && local !== undefined && remote !== undefined && duplicates.length === 0 && seen.l === entrySignature(local) && seen.r === remote.tag;
}

/** A purged page's file, a trimmed version or a plain image with a sealed twin: gone on both sides. */
async function removeEverywhere(context: PassContext, sides: PathSides): Promise<void> {
  for (const entry of sides.remote ? [sides.remote, ...sides.duplicates] : sides.duplicates) {
    await context.remote.remove(entry);
    await context.count('removed');
  }
  await context.storage.remove(sides.path).catch(() => undefined);
  delete context.state.files[sides.path];
}
