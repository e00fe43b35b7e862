import type { ComponentType } from 'react';
import type { AppStore } from '../../state/AppStore';
import type { Dialog } from '../../state/types';

/** What the dialog host hands every feature dialog: the store and the open dialog's value. */
export interface FeatureDialogProps {
  store: AppStore;
  dialog: Dialog;
}

type Loader = () => Promise<ComponentType<FeatureDialogProps>>;

/**
 * The feature dialogs by the `type` of the store's `dialog` value, each loaded on first use: none
 * of them is on the first screen, so their code stays out of what the window loads at start. The
 * dialog host renders the entry for the open dialog; `history` and `move` carry `pageId`,
 * `moveSection` and the lock dialogs carry `sectionId`; `drawing` carries `pageId` and `src`.
 */
export const dialogLoaders: Record<string, Loader> = {
  search: () => import('./SearchDialog').then((m) => m.SearchDialog),
  trash: () => import('./TrashDialog').then((m) => m.TrashDialog),
  history: () => import('./HistoryDialog').then((m) => m.HistoryDialog),
  move: () => import('./MoveDialog').then((m) => m.MoveDialog),
  moveSection: () => import('./MoveSectionDialog').then((m) => m.MoveSectionDialog),
  folder: () => import('./FolderDialog').then((m) => m.FolderDialog),
  about: () => import('./AboutDialog').then((m) => m.AboutDialog),
  board: () => import('./BoardDialog').then((m) => m.BoardDialog),
  backup: () => import('./BackupDialog').then((m) => m.BackupDialog),
  restore: () => import('./RestoreDialog').then((m) => m.RestoreDialog),
  drive: () => import('./DriveDialog').then((m) => m.DriveDialog),
  highlights: () => import('./HighlightsDialog').then((m) => m.HighlightsDialog),
  drawing: () => import('../../drawing/DrawingDialog').then((m) => m.DrawingDialog),
  lockSet: () => import('../locks/LockSetDialog').then((m) => m.LockSetDialog),
  lockChange: () => import('../locks/LockChangeDialog').then((m) => m.LockChangeDialog),
  lockRemove: () => import('../locks/LockRemoveDialog').then((m) => m.LockRemoveDialog),
  lockRecover: () => import('../locks/LockRecoverDialog').then((m) => m.LockRecoverDialog),
};
