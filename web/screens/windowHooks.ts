import { useEffect } from 'react';
import type { AppStore } from '../state/AppStore';
import { endDrag } from './dnd/dragItem';

/** The event the shell sends when the tray or the global shortcut asks for a quick note. */
export const QUICK_NOTE_EVENT = 'kavrak:quick-note';

/**
 * The window's own shortcuts: Ctrl+K opens the search (or closes it when open), Alt+N makes a
 * quick note, Ctrl+F and Ctrl+H open the find bar (with H its replace row). Cmd counts as Ctrl.
 */
export function windowKeyAction(store: AppStore, event: KeyboardEvent): (() => void) | null {
  const s = store.getState();
  const ctrl = event.ctrlKey || event.metaKey;
  const key = event.key.toLowerCase();
  if (ctrl && !event.altKey && (key === 'k' || event.code === 'KeyK')) {
    if (s.dialog?.type === 'search') return () => store.closeDialog();
    return s.dialog ? null : () => store.openDialog({ type: 'search' });
  }
  if (event.altKey && !ctrl && (event.code === 'KeyN' || key === 'n')) {
    return s.dialog ? null : () => void store.quickNote();
  }
  const find = key === 'f' || event.code === 'KeyF';
  const replace = key === 'h' || event.code === 'KeyH';
  if (ctrl && !event.altKey && !event.shiftKey && (find || replace)) {
    if (s.dialog || !s.activePageId) return null;
    return () => store.openFind(replace);
  }
  return null;
}

/**
 * What the main layout installs on the window while it is shown: the shortcuts, the shell's
 * quick-note event, a tree reload whenever the window becomes visible again, and forgetting the
 * dragged item on every drop and drag end.
 */
export function useWindowHooks(store: AppStore): void {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const action = windowKeyAction(store, event);
      if (!action) return;
      event.preventDefault();
      action();
    };
    const onQuickNote = () => {
      const s = store.getState();
      if (s.user && !s.dialog) void store.quickNote();
    };
    const onVisible = () => {
      if (document.visibilityState === 'visible') void store.loadTree().catch(() => undefined);
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener(QUICK_NOTE_EVENT, onQuickNote);
    document.addEventListener('visibilitychange', onVisible);
    window.addEventListener('drop', endDrag);
    window.addEventListener('dragend', endDrag);
    return () => {
      window.removeEventListener('keydown', onKey);
      window.removeEventListener(QUICK_NOTE_EVENT, onQuickNote);
      document.removeEventListener('visibilitychange', onVisible);
      window.removeEventListener('drop', endDrag);
      window.removeEventListener('dragend', endDrag);
    };
  }, [store]);
}
