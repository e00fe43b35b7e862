import { getRawStorage, onLocalChange } from '../storage/getBackend';
import type { FolderStorage } from '../storage/FolderStorage';
import { shellInvoke, type ShellInvoke } from '../storage/shellInvoke';
import { DriveSync, type SyncNotes } from './DriveSync';
import type { DriveSettings } from './providers/driveSettings';
import { shellDriveServices } from './providers/shellDriveServices';

/** Where the service reaches the shell, the unwrapped storage and the change callback. */
export interface DriveStartDeps {
  invoke: () => ShellInvoke | null;
  storage: () => FolderStorage;
  onLocalChange: (callback: (() => void) | null) => void;
  /** The build's drive registrations and hosts. */
  settings?: DriveSettings;
}

const shellDeps: DriveStartDeps = { invoke: shellInvoke, storage: getRawStorage, onLocalChange };

let service: DriveSync | null = null;

/**
 * Creates and starts the one sync service of this page load over the notes service: local writes
 * schedule passes, and a connection kept in the vault resumes; callers follow its status with
 * `subscribe`. Outside the shell there is nothing to sync with and it does nothing; a second
 * call answers the first service.
 */
export function startDrive(notes: SyncNotes, deps: DriveStartDeps = shellDeps): DriveSync | null {
  if (service) return service;
  const invoke = deps.invoke();
  if (!invoke) return null;
  const { providers, vault, signIn } = shellDriveServices(invoke, deps.settings);
  const created = new DriveSync({ notes, storage: deps.storage(), providers, vault, signIn });
  service = created;
  deps.onLocalChange(() => created.localChanged());
  void created.start().catch(() => undefined);
  return created;
}

/** The service, or null before {@link startDrive} made one. */
export function getDrive(): DriveSync | null {
  return service;
}
