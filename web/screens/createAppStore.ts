import { api } from '../storage/ApiClient';
import { getBackend } from '../storage/getBackend';
import '../storage/LocalBackend';
import { setSealedImageResolver } from '../editor/sealedImages';
import { AppStore } from '../state/AppStore';
import { startLocal } from '../state/startLocal';
import { startDrive } from '../sync/startDrive';

/**
 * The application's store as the program runs it: the request client over the local notes
 * service, browser storage for preferences, and the document root for the theme.
 */
export function createAppStore(): AppStore {
  return new AppStore({
    api,
    startLocal: (store) =>
      startLocal(store, {
        backend: () => getBackend(),
        setSealedImageResolver,
        startSync: () => void startDrive(getBackend(), (drive) => store.set({ drive })),
      }).then(() => undefined),
    storage: safeLocalStorage(),
    windowWidth: () => window.innerWidth,
    root: document.documentElement,
  });
}

function safeLocalStorage(): Storage | undefined {
  try {
    return window.localStorage;
  } catch {
    return undefined;
  }
}
