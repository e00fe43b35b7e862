import type { FolderStorage, StorageEntry } from '../storage/FolderStorage';
import type { RemoteEntry, RemoteFolder } from './CloudProvider';
import type { SyncKeyring } from './mergeDocFiles';
import type { FileSyncRecord, SyncState } from './SyncState';

/** What one pass changed. */
export interface PassCounters {
  uploaded: number;
  downloaded: number;
  merged: number;
  removed: number;
}

/** What one pass changed, and the names it left alone because they were unfit to take. */
export interface PassResult extends PassCounters {
  /** Paths or drive names skipped (misfit, oversized, unreadable or untrustworthy), sorted, each once. */
  skipped: string[];
}

/** One path as both sides and the record see it. */
export interface PathSides {
  path: string;
  local: StorageEntry | undefined;
  remote: RemoteEntry | undefined;
  duplicates: RemoteEntry[];
}

/** A transfer or removal: counted, and every 25 of them the state is written. */
export type CountedChange = keyof PassCounters;

/** What the path steps of a pass work with. */
export interface PassContext {
  storage: FolderStorage;
  remote: RemoteFolder;
  state: SyncState;
  device: string;
  keyring: SyncKeyring;
  /** Lower-cased ids of the locks the tree records; a sealed copy of another lock is not trusted. */
  locks: ReadonlySet<string>;
  /** Counts a change towards the counters and the checkpoint. */
  count(change: CountedChange): Promise<void>;
  /** Notes a path the pass left alone because what it was handed was unfit. */
  skip(path: string): void;
}

export function record(context: PassContext, path: string, value: FileSyncRecord): void {
  context.state.files[path] = value;
}
