import { ChangeNotifyingStorage } from './ChangeNotifyingStorage';
import { takeEarlyAnswers } from './EarlyAnswers';
import type { FolderStorage } from './FolderStorage';
import type { LocalBackend } from './LocalBackend';
import { ShellFolderStorage } from './ShellFolderStorage';
import { shellInvoke } from './shellInvoke';

/** What the module needs of the local notes service it holds. */
export interface LocalService {
  /** Stops the service's folder polling. */
  stop(): void;
  /** The request router: answers one request of the local `/api/` vocabulary. */
  handle(method: string, path: string, body?: unknown, form?: FormData): Promise<unknown>;
}

/** Options the module gives the service it creates. */
export interface LocalServiceOptions {
  appName: string;
}

/** Builds the local notes service over the (change-notifying) storage. */
export type LocalServiceFactory = (storage: FolderStorage, options: LocalServiceOptions) => LocalBackend;

let factory: LocalServiceFactory | null = null;
let backend: LocalBackend | null = null;
let raw: FolderStorage | null = null;
let changeCallback: (() => void) | null = null;

/**
 * Registers how the local notes service is built; the service's own module does this when it
 * loads, which keeps this module free of an import cycle with it. Applies from the next
 * {@link getBackend} that has to build one.
 */
export function setBackendFactory(create: LocalServiceFactory): void {
  factory = create;
}

/**
 * The local notes service of this page load, built on first call: a {@link ShellFolderStorage}
 * over the shell's bridge, wrapped so that writes and removals call the change callback, and the
 * service over the wrapper with the application name "Velinto". Later calls answer the same
 * object. Throws when no service factory is registered or the page is not inside the shell.
 */
export function getBackend(): LocalBackend {
  if (backend) return backend;
  if (!factory) throw new Error('Yerel not servisi kayıtlı değil.');
  const invoke = shellInvoke();
  if (!invoke) throw new Error('Kabuk bağlantısı yok.');
  const storage = new ShellFolderStorage(invoke, takeEarlyAnswers());
  const notifying = new ChangeNotifyingStorage(storage, () => changeCallback?.());
  backend = factory(notifying, { appName: 'Velinto' });
  raw = storage;
  return backend;
}

/**
 * The storage under the service, without change notification: the sync engine writes its own
 * downloads through it so that they do not schedule another sync.
 */
export function getRawStorage(): FolderStorage {
  getBackend();
  return raw!;
}

/** Sets the single callback for local writes and removals; a later call replaces it. */
export function onLocalChange(callback: (() => void) | null): void {
  changeCallback = callback;
}

/** Stops the service's polling and forgets service and storage; the next {@link getBackend} builds new ones. */
export function resetBackend(): void {
  backend?.stop();
  backend = null;
  raw = null;
}

/** Hands one request to the service's router and answers its result or failure unchanged. */
export async function localRequest(method: string, path: string, body?: unknown, form?: FormData): Promise<unknown> {
  return getBackend().handle(method, path, body, form);
}
