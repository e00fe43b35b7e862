import type { ComponentType } from 'react';
import type { AppStore } from '../../state/AppStore';
import type { Dialog } from '../../state/types';

/** What the dialog host hands every feature dialog: the store and the open dialog's value. */
export interface FeatureDialogProps {
  store: AppStore;
  dialog: Dialog;
}

/**
 * The feature dialogs by the `type` of the store's `dialog` value. The dialog host renders the
 * entry for the open dialog; types not listed here are the host's own (prompt, confirm) or not
 * built yet.
 */
export const dialogRegistry: Record<string, ComponentType<FeatureDialogProps>> = {};
