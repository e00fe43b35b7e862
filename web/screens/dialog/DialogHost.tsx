import { lazy, Suspense, useEffect, type ComponentType } from 'react';
import type { AppStore } from '../../state/AppStore';
import { useAppSelector } from '../../state/useAppState';
import type { Dialog } from '../../state/types';
import { dialogLoaders } from '../dialogs/registry';
import { ConfirmDialog } from './ConfirmDialog';
import { PromptDialog } from './PromptDialog';

type DialogComponent = ComponentType<{ store: AppStore; dialog: Dialog }>;

const ownDialogs: Record<string, DialogComponent> = { prompt: PromptDialog, confirm: ConfirmDialog };

const featureDialogs: Record<string, DialogComponent> = Object.fromEntries(
  Object.entries(dialogLoaders).map(([type, load]) => [type, lazy(() => load().then((component) => ({ default: component })))]),
);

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

/** Whether the window can show dialogs of `type`. */
export function canShowDialog(type: string): boolean {
  return type in ownDialogs || type in dialogLoaders;
}

/**
 * Draws the store's open dialog, looked up by its `type`. A kind the program cannot show is
 * closed again at once: left open, it would count as an open dialog nobody can close.
 */
export function DialogHost({ store }: { store: AppStore }) {
  const dialog = useAppSelector(store, (s) => s.dialog);
  const Component = dialog ? (ownDialogs[dialog.type] ?? featureDialogs[dialog.type]) : undefined;
  useEffect(() => {
    if (dialog && !Component && store.getState().dialog === dialog) store.closeDialog();
  }, [store, dialog, Component]);
  if (!dialog || !Component) return null;
  // A feature dialog's code may still be loading: nothing is drawn until it is there.
  return (
    <Suspense fallback={null}>
      <Component key={mountKeyOf(dialog)} store={store} dialog={dialog} />
    </Suspense>
  );
}
