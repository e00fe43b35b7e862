import * as Y from 'yjs';
import type { FolderStorage } from '../../storage/FolderStorage';
import { decodeFrame, encodeFrame } from '../../storage/frame';
import type { SyncNotes } from '../DriveSync';
import type { RemoteFolder } from '../CloudProvider';
import { notesHooks } from '../runPass';
import { syncPass } from '../syncPass';
import { emptyFiles, type SyncState } from '../SyncState';
import { FakeSyncKeyring } from './FakeSyncKeyring';

/** Notes without a tree, for passes where only the files matter. */
export class FakeNotes implements SyncNotes {
  readonly ready = Promise.resolve();
  readonly keyring = new FakeSyncKeyring();
  purged: string[] = [];
  sealedImages: string[] = [];
  /** Locks the tree records. */
  locks: string[] = [];
  refreshes = 0;
  seedDropped = false;

  purgedIds(): string[] {
    return this.purged;
  }

  sealedImageIds(): string[] {
    return this.sealedImages;
  }

  lockIds(): string[] {
    return this.locks;
  }

  async refresh(): Promise<void> {
    this.refreshes++;
  }

  async dropPristineSeed(): Promise<boolean> {
    return this.seedDropped;
  }
}

/** One pass over the storage and drive, with the notes' ids, key ring and refresh. */
export async function passOver(storage: FolderStorage, remote: RemoteFolder, notes: SyncNotes, state: SyncState, checkpoint: () => Promise<void> = async () => undefined) {
  const { device } = await storage.info();
  return syncPass({
    storage,
    remote,
    state,
    device,
    ...notesHooks(notes),
    checkpoint,
    cancelled: () => false,
  });
}

export function emptyState(): SyncState {
  return { account: 'hesap/klasor', files: emptyFiles() };
}

/** A document file holding the words as entries of the array "words", written by `clientId`. */
export function wordsFile(words: string[], base?: Uint8Array, clientId = 1): Uint8Array {
  const doc = new Y.Doc();
  doc.clientID = clientId;
  if (base) Y.applyUpdate(doc, decodeFrame(base)!.data);
  doc.getArray<string>('words').push(words);
  const bytes = encodeFrame({ cihaz: 'test', zaman: 1 }, Y.encodeStateAsUpdate(doc));
  doc.destroy();
  return bytes;
}

/** The words of a plain document file, sorted. */
export function wordsOf(bytes: Uint8Array | null | undefined): string[] {
  const frame = bytes ? decodeFrame(bytes) : null;
  if (!frame) throw new Error('not a frame');
  const doc = new Y.Doc();
  Y.applyUpdate(doc, frame.data);
  const words = doc.getArray<string>('words').toArray().sort();
  doc.destroy();
  return words;
}
