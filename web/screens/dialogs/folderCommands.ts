import type { AppStore } from '../../state/AppStore';
import { changeFolder, openFolder, pickFolder, type FolderProposal } from '../../state/shellCommands';
import { switchFolder } from '../../state/startLocal';
import { getBackend } from '../../storage/getBackend';

/** What the folder dialog asks of the shell. */
export interface FolderCommands {
  /** The folder the user picked, or null when cancelled. */
  pickFolder(): Promise<FolderProposal | null>;
  /** Shows the notes folder in the file manager. */
  openFolder(): Promise<void>;
  /** Writes everything out, moves the notes to `folder` and reloads the page; fails without reloading. */
  switchFolder(folder: string): Promise<void>;
}

/** The shell's folder commands over this page load's notes service. */
export function shellFolderCommands(store: AppStore): FolderCommands {
  return {
    pickFolder,
    openFolder,
    switchFolder: (folder) => switchFolder(getBackend(), () => store.flushRenames(), changeFolder, folder),
  };
}
