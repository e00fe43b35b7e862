import { ApiError } from '../storage/ApiError';
import { resetBackend } from '../storage/getBackend';
import { markStartupStep } from '../storage/startupMarks';
import type { AppStore } from './AppStore';
import { idleLimitMs, startIdleLock } from './idleLock';
import { closeAllLocks } from './lockActions';
import type { LocalNotes } from './localNotes';
import { LocalPageSource } from './LocalPageSource';
import { SealedImageResolver } from './SealedImageResolver';
import { installShellHooks } from './shellHooks';

/** What the local start-up needs besides the store. */
export interface LocalStartDeps {
  /** The local notes service of this page load (getBackend). */
  backend: () => LocalNotes;
  /** Where the editor gets sealed images from. */
  setSealedImageResolver?: (resolver: SealedImageResolver) => void;
  /** Starts the cloud sync with this backend, once it exists. */
  startSync?: (backend: LocalNotes) => void;
}

let pageHooksInstalled = false;

/**
 * Connects the local notes service to the store: makes page sources open its pages, shows the
 * tree kept from the last run while the service starts when there is one, waits for its start-up
 * (failing with status 0, "klasor_yok"), reloads the tree on its changes, shows its
 * problems, installs the quit hook and the sealed-image resolver, starts sync, and once per page
 * load flushes on page hide and starts the idle auto-lock.
 */
export async function startLocal(store: AppStore, deps: LocalStartDeps): Promise<LocalNotes> {
  let backend: LocalNotes;
  try {
    backend = deps.backend();
    // Pages opened from a kept tree wait inside the service for its start-up.
    const opener = backend;
    store.setPageSourceFactory((_user, pageId) => LocalPageSource.open(opener, pageId));
    const kept = await backend.keptStart;
    if (kept) store.showKeptTree(kept.me, kept.tree);
    await backend.ready;
    markStartupStep('notes-ready');
  } catch (error) {
    resetBackend();
    store.releaseAllPageSources();
    const detail = error instanceof Error && error.message ? ` (${error.message})` : '';
    throw new ApiError(0, 'klasor_yok', `Notlar klasörü açılamadı.${detail}`);
  }
  if (backend.startNotice) store.toast(backend.startNotice);
  backend.onTreeChange(() => void store.loadTree().catch(() => undefined));
  followOpenSection(store, backend);
  backend.onProblem((message) => {
    if (message) store.toast(`Notlar klasörüne yazılamıyor, yeniden denenecek. (${message})`, 'error');
  });
  backend.onNotice((message) => store.toast(message, 'error'));
  installShellHooks(backend, () => store.flushRenames());
  const resolver = new SealedImageResolver(backend);
  backend.onLockClosed(() => resolver.clear());
  deps.setSealedImageResolver?.(resolver);
  deps.startSync?.(backend);

  if (!pageHooksInstalled) {
    pageHooksInstalled = true;
    const flush = () => {
      void store
        .flushRenames()
        .then(() => backend.flushAll())
        .catch(() => undefined);
    };
    window.addEventListener('pagehide', flush);
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') flush();
    });
    startIdleLock(
      window,
      idleLimitMs(window.location.search),
      () => store.getState().sections.some((s) => s.lock === 'open'),
      () => closeAllLocks(store),
    );
  }
  return backend;
}

/** Tells the service which section the user has open, now and at every change, so that its pages are indexed first. */
function followOpenSection(store: AppStore, backend: LocalNotes): void {
  let open = store.getState().sectionId;
  backend.indexFirst(open);
  store.subscribe(() => {
    const now = store.getState().sectionId;
    if (now === open) return;
    open = now;
    backend.indexFirst(now);
  });
}

/**
 * Moves the notes to another folder: pending renames (failure ignored), every pending write,
 * freeze, ask the shell; on failure unfreeze and fail; on success reload the whole page.
 */
export async function switchFolder(
  backend: LocalNotes,
  flushRenames: () => Promise<void>,
  change: (folder: string) => Promise<unknown>,
  folder: string,
  reload: () => void = () => window.location.reload(),
): Promise<void> {
  await flushRenames().catch(() => undefined);
  await backend.flushAll();
  backend.freeze();
  try {
    await change(folder);
  } catch (error) {
    backend.unfreeze();
    throw error;
  }
  reload();
}
