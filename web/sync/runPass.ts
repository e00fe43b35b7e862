import type { FolderStorage } from '../storage/FolderStorage';
import type { Connection, SyncNotes } from './DriveSync';
import { syncPass, type PassInput } from './syncPass';
import { loadSyncState, saveSyncState } from './SyncState';

/** What a run tells the service: whether anything came in or went away, and what the pass skipped. */
export interface RunOutcome {
  changed: boolean;
  skipped: string[];
}

/**
 * One pass with its bookkeeping: loads this device's state for the connection's account and
 * folder, runs the pass and writes the state back when it changed, also after a failure (a
 * failed write is left to the next pass).
 */
export async function runPass(services: { notes: SyncNotes; storage: FolderStorage }, connection: Connection, cancelled: () => boolean): Promise<RunOutcome> {
  const { notes, storage } = services;
  await notes.ready;
  const { device } = await storage.info();
  const state = await loadSyncState(storage, device, `${connection.account}/${connection.folderId}`);
  const before = JSON.stringify(state.files);
  const save = (): Promise<void> => saveSyncState(storage, device, state);
  try {
    const counters = await syncPass({
      storage,
      remote: connection.remote,
      state,
      device,
      ...notesHooks(notes),
      checkpoint: save,
      cancelled,
    });
    return { changed: counters.downloaded + counters.merged + counters.removed > 0, skipped: counters.skipped };
  } finally {
    if (JSON.stringify(state.files) !== before) await save().catch(() => undefined);
  }
}

/** What a pass asks of the notes service: which pages and images are gone or sealed, the keys, and a reload after the tree. */
export function notesHooks(notes: SyncNotes): Pick<PassInput, 'purgedIds' | 'sealedImageIds' | 'lockIds' | 'keyring' | 'afterTree'> {
  return {
    purgedIds: () => notes.purgedIds(),
    sealedImageIds: () => notes.sealedImageIds(),
    lockIds: () => notes.lockIds(),
    keyring: notes.keyring,
    afterTree: () => notes.refresh(),
  };
}
