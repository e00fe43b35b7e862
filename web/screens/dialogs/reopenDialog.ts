import type { AppStore } from '../../state/AppStore';
import type { Dialog } from '../../state/types';

/**
 * Opens `dialog` again after a confirmation that replaced it has been answered, unless the user
 * has meanwhile opened another dialog, which must not be pushed aside.
 */
export function reopenDialog(store: AppStore, dialog: Dialog): void {
  if (store.getState().dialog === null) store.openDialog(dialog);
}
