import { entrySignature, type FolderStorage, type StorageEntry } from '../storage/FolderStorage';
import { HISTORY_DIR, IMAGES_DIR, PAGES_DIR, SEALED_IMAGE_SUFFIX, TREE_DIR } from '../storage/folderLayout';
import { REMOTE_FILE_LIMIT, type RemoteEntry, type RemoteFolder } from './CloudProvider';
import { ignoredByDesign, syncPathKind, type SyncPath } from './fileKinds';
import type { SyncKeyring } from './mergeDocFiles';
import type { CountedChange, PassContext, PassCounters, PassResult, PathSides } from './PassContext';
import { OversizeError, SyncError } from './SyncError';
import type { FileSyncRecord, SyncState } from './SyncState';
import { syncDocPath } from './syncDocPath';
import { syncFilePath } from './syncFilePath';

/** This device's versions kept per page; its older ones are removed on both sides. */
export const VERSIONS_KEPT = 60;
/** Versions dated further ahead than this are no one's real history: they are left alone. */
export const VERSION_FUTURE_MS = 24 * 60 * 60 * 1000;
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
  /** Ids of the locks the tree records. */
  lockIds: () => string[];
  keyring: SyncKeyring;
  /** Runs once the tree files are in line, before pages and images, so the new tree decides about them. */
  afterTree: () => Promise<void>;
  /** Writes the state file; called every 25 changes. */
  checkpoint: () => Promise<void>;
  /** True once the pass's connection is no longer the current one. */
  cancelled: () => boolean;
  /** The clock that dates versions against the future. Default `Date.now`. */
  now?: () => number;
}

/** The kinds of the paths a pass has seen, worked out once each; versions from too far ahead count as no kind. */
class PathKinds {
  readonly known = new Map<string, SyncPath>();
  constructor(private readonly latest: number) {}

  classify(path: string): SyncPath | null {
    const known = this.known.get(path);
    if (known) return known;
    const kind = syncPathKind(path);
    if (!kind || (kind.kind === 'version' && kind.time > this.latest)) return null;
    this.known.set(path, kind);
    return kind;
  }
}

async function localEntries(storage: FolderStorage, kinds: PathKinds): Promise<Map<string, StorageEntry>> {
  const listings = await Promise.all([
    storage.list(TREE_DIR),
    storage.list(PAGES_DIR, true),
    storage.list(HISTORY_DIR, true),
    storage.list(IMAGES_DIR),
    storage.list(''),
  ]);
  const entries = new Map<string, StorageEntry>();
  for (const entry of listings.flat()) if (kinds.classify(entry.path)) entries.set(entry.path, entry);
  return entries;
}

/**
 * The first remote entry of each name, and the later ones of the same name. A name of no kind
 * (other than those sync ignores by design) or a file larger than the notes folder takes is
 * skipped and reported, never a failure: one stranger on the drive must not stop every pass. An
 * oversized file is passed over like a foreign one: another file of its name is used beside it.
 */
function remoteEntries(listing: RemoteEntry[], kinds: PathKinds, skip: (name: string) => void): { first: Map<string, RemoteEntry>; duplicates: Map<string, RemoteEntry[]> } {
  const first = new Map<string, RemoteEntry>();
  const duplicates = new Map<string, RemoteEntry[]>();
  for (const entry of listing) {
    if (!kinds.classify(entry.name)) {
      if (!ignoredByDesign(entry.name)) skip(entry.name);
      continue;
    }
    if (entry.size > REMOTE_FILE_LIMIT) {
      skip(entry.name);
      continue;
    }
    if (!first.has(entry.name)) first.set(entry.name, entry);
    else duplicates.set(entry.name, [...(duplicates.get(entry.name) ?? []), entry]);
  }
  return { first, duplicates };
}

/**
 * This device's versions to remove: per page, those older than its 60 newest local ones, on
 * either side. Only versions this device holds decide, and only its own are trimmed: names
 * someone else put on the drive never cost this device its history.
 */
function trimmedVersions(kinds: PathKinds, locals: Map<string, StorageEntry>, device: string): Set<string> {
  const byPage = new Map<string, { path: string; time: number }[]>();
  for (const [path, kind] of kinds.known) {
    if (kind.kind !== 'version' || kind.device !== device) continue;
    byPage.set(kind.pageId, [...(byPage.get(kind.pageId) ?? []), { path, time: kind.time }]);
  }
  const newestFirst = (a: { path: string; time: number }, b: { path: string; time: number }): number =>
    b.time - a.time || (a.path < b.path ? -1 : a.path > b.path ? 1 : 0);
  const marked = new Set<string>();
  for (const versions of byPage.values()) {
    const held = versions.filter(({ path }) => locals.has(path)).sort(newestFirst);
    if (held.length < VERSIONS_KEPT) continue;
    const oldestKept = held[VERSIONS_KEPT - 1];
    for (const version of versions) if (newestFirst(version, oldestKept) > 0) marked.add(version.path);
  }
  return marked;
}

function lowerSet(ids: string[]): Set<string> {
  return new Set(ids.map((id) => id.toLowerCase()));
}

/**
 * One sync pass: lists both sides, then brings every path of a known kind in line, the tree
 * first. Single files may fail without ending the pass, unless three fail in a row; a lost grant
 * ends it at once. Files unfit to take are skipped, not failed. Answers what it changed and what
 * it skipped, or fails with a retry error counting the failures.
 */
export async function syncPass(input: PassInput): Promise<PassResult> {
  const kinds = new PathKinds((input.now ?? Date.now)() + VERSION_FUTURE_MS);
  const skipped = new Set<string>();
  const skip = (path: string): void => void skipped.add(path);
  const [locals, listing] = await Promise.all([localEntries(input.storage, kinds), input.remote.list()]);
  const remotes = remoteEntries(listing, kinds, skip);
  let purged = lowerSet(input.purgedIds());
  let sealed = lowerSet(input.sealedImageIds());
  const paths = [...kinds.known.keys()].sort();
  const marked = trimmedVersions(kinds, locals, input.device);
  const treeFirst = [...paths.filter((path) => path.startsWith(`${TREE_DIR}/`)), ...paths.filter((path) => !path.startsWith(`${TREE_DIR}/`))];

  const counters: PassCounters = { uploaded: 0, downloaded: 0, merged: 0, removed: 0 };
  let sinceCheckpoint = 0;
  const context: PassContext = {
    storage: input.storage,
    remote: input.remote,
    state: input.state,
    device: input.device,
    keyring: input.keyring,
    locks: lowerSet(input.lockIds()),
    skip,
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
      context.locks = lowerSet(input.lockIds());
    }
    const kind = kinds.known.get(path)!;
    const sides: PathSides = { path, local: locals.get(path), remote: remotes.first.get(path), duplicates: remotes.duplicates.get(path) ?? [] };
    if (inLine(sides, input.state.files[path]) && !removable(path, kind)) {
      inARow = 0;
      continue;
    }
    try {
      if (removable(path, kind)) await removeEverywhere(context, sides, kind.kind === 'image');
      else if (kind.kind === 'doc') await syncDocPath(context, sides, kind.device === input.device);
      else await syncFilePath(context, sides, kind);
      inARow = 0;
    } catch (error) {
      if (error instanceof SyncError && error.kind === 'auth') throw error;
      if (error instanceof OversizeError) {
        skip(path);
        inARow = 0;
        continue;
      }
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
  return { ...counters, skipped: [...skipped].sort() };
}

/**
 * Whether both sides still hold what the last pass recorded, so the path needs nothing; checked
 * without a detour through the path steps, since that is nearly every path of nearly every pass.
 */
function inLine(sides: PathSides, seen: FileSyncRecord | undefined): boolean {
  const { local, remote, duplicates } = sides;
  return seen !== undefined && local !== undefined && remote !== undefined && duplicates.length === 0 && seen.l === entrySignature(local) && seen.r === remote.tag;
}

/**
 * A purged page's file, a trimmed version or a plain image with a sealed twin: gone on both
 * sides. The plain image is erased for good where the drive allows, since its section is locked.
 */
async function removeEverywhere(context: PassContext, sides: PathSides, erase: boolean): Promise<void> {
  for (const entry of sides.remote ? [sides.remote, ...sides.duplicates] : sides.duplicates) {
    await (erase ? context.remote.erase(entry) : context.remote.remove(entry));
    await context.count('removed');
  }
  await context.storage.remove(sides.path).catch(() => undefined);
  delete context.state.files[sides.path];
}
