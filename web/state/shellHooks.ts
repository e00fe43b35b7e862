import { readyToClose } from './shellCommands';
import type { LocalNotes } from './localNotes';

declare global {
  interface Window {
    __kavrakKapat?: () => Promise<void>;
  }
}

/**
 * Installs the hook the shell calls before it closes the window on quit: pending renames are
 * sent (failures ignored), every pending write is finished, and then, whatever happened, the
 * shell is told the page is ready.
 */
export function installShellHooks(backend: Pick<LocalNotes, 'flushAll'>, flushRenames: () => Promise<void>): void {
  window.__kavrakKapat = async () => {
    try {
      await flushRenames().catch(() => undefined);
      await backend.flushAll();
    } catch {
      // Closing must go on; what could not be written is retried at the next start.
    } finally {
      await readyToClose().catch(() => undefined);
    }
  };
}
