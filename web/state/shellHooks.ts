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
 * shell is told the page is ready. Edits that could not be written (a page whose save fails or is
 * blocked) are lost with the page: the hook says so on the console instead of closing quietly.
 */
export function installShellHooks(backend: Pick<LocalNotes, 'flushAll'>, flushRenames: () => Promise<void>): void {
  window.__kavrakKapat = async () => {
    try {
      await flushRenames().catch(() => undefined);
      await backend.flushAll();
    } catch (error) {
      console.error('[yerel] kapanırken kaydedilemeyen değişiklikler kaldı:', error instanceof Error ? error.message : String(error));
    } finally {
      await readyToClose().catch(() => undefined);
    }
  };
}
