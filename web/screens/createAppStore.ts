import { api } from '../storage/ApiClient';
import { getBackend } from '../storage/getBackend';
import '../storage/LocalBackend';
import { setSealedImageResolver } from '../editor/sealedImages';
import { AppStore } from '../state/AppStore';
import { startLocal } from '../state/startLocal';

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
        startSync: () => void startSync(store),
      }).then(() => undefined),
    storage: safeLocalStorage(),
    windowWidth: () => window.innerWidth,
    root: document.documentElement,
  });
}

/**
 * Loads the sync code, which the first screen does not need, and starts the service over the
 * local notes service; the store then mirrors its status and hands it to the screens.
 */
async function startSync(store: AppStore): Promise<void> {
  try {
    const { startDrive } = await import('../sync/startDrive');
    // The store follows the service's status once it is attached.
    const service = startDrive(getBackend());
    if (service) store.attachDrive(service);
  } catch (error) {
    // The notes work without sync; the window just offers none.
    console.warn('[yerel] eşitleme başlatılamadı:', error);
  }
}

function safeLocalStorage(): Storage | undefined {
  try {
    return window.localStorage;
  } catch {
    return undefined;
  }
}
