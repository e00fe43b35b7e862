import type { ComponentType } from 'react';
import type { AppStore } from '../../state/AppStore';
import type { Dialog } from '../../state/types';
import { LockChangeDialog } from '../locks/LockChangeDialog';
import { LockRecoverDialog } from '../locks/LockRecoverDialog';
import { LockRemoveDialog } from '../locks/LockRemoveDialog';
import { LockSetDialog } from '../locks/LockSetDialog';
import { AboutDialog } from './AboutDialog';
import { BackupDialog } from './BackupDialog';
import { BoardDialog } from './BoardDialog';
import { FolderDialog } from './FolderDialog';
import { HistoryDialog } from './HistoryDialog';
import { MoveDialog } from './MoveDialog';
import { MoveSectionDialog } from './MoveSectionDialog';
import { RestoreDialog } from './RestoreDialog';
import { SearchDialog } from './SearchDialog';
import { TrashDialog } from './TrashDialog';

/** What the dialog host hands every feature dialog: the store and the open dialog's value. */
export interface FeatureDialogProps {
  store: AppStore;
  dialog: Dialog;
}

/**
 * The feature dialogs by the `type` of the store's `dialog` value. The dialog host renders the
 * entry for the open dialog; `history` and `move` carry `pageId`, `moveSection` and the lock dialogs carry `sectionId`.
 */
export const dialogRegistry: Record<string, ComponentType<FeatureDialogProps>> = {
  search: SearchDialog,
  trash: TrashDialog,
  history: HistoryDialog,
  move: MoveDialog,
  moveSection: MoveSectionDialog,
  backup: BackupDialog,
  restore: RestoreDialog,
  folder: FolderDialog,
  about: AboutDialog,
  board: BoardDialog,
  lockSet: LockSetDialog,
  lockChange: LockChangeDialog,
  lockRemove: LockRemoveDialog,
  lockRecover: LockRecoverDialog,
};
