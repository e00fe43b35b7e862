import type { ComponentType } from 'react';
import type { AppStore } from '../../state/AppStore';
import { useAppSelector } from '../../state/useAppState';
import type { Dialog } from '../../state/types';
import { dialogRegistry } from '../dialogs/registry';
import { ConfirmDialog } from './ConfirmDialog';
import { PromptDialog } from './PromptDialog';

type DialogComponent = ComponentType<{ store: AppStore; dialog: Dialog }>;

const ownDialogs: Record<string, DialogComponent> = { prompt: PromptDialog, confirm: ConfirmDialog };

// Every dialog value gets its own mount, so a dialog replaced by another of the same kind starts fresh.
const mountKeys = new WeakMap<Dialog, number>();
let nextMountKey = 0;
function mountKeyOf(dialog: Dialog): number {
  let key = mountKeys.get(dialog);
  if (key === undefined) {
    key = ++nextMountKey;
    mountKeys.set(dialog, key);
  }
  return key;
}

/** Draws the store's open dialog, looked up by its `type`; kinds not built yet draw nothing. */
export function DialogHost({ store }: { store: AppStore }) {
  const dialog = useAppSelector(store, (s) => s.dialog);
  if (!dialog) return null;
  const Component = ownDialogs[dialog.type] ?? dialogRegistry[dialog.type];
  if (!Component) return null;
  return <Component key={mountKeyOf(dialog)} store={store} dialog={dialog} />;
}
