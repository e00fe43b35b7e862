/** The store's side of the quick-note triggers. */
export interface QuickNoteTarget {
  getState(): { user: unknown; dialog: unknown };
  quickNote(): Promise<unknown>;
}

/** The event the shell dispatches from its tray entry and global shortcut. */
export const QUICK_NOTE_EVENT = 'kavrak:quick-note';

/**
 * Opens a quick note on Alt+N (without Ctrl or Cmd) and on the shell's `kavrak:quick-note`
 * event, when a user is present and no dialog is open. Answers the function that removes both.
 */
export function installQuickNoteTriggers(target: Window, store: QuickNoteTarget): () => void {
  const allowed = () => {
    const state = store.getState();
    return state.user !== null && state.dialog === null;
  };
  const onKey = (event: KeyboardEvent) => {
    const isN = event.code === 'KeyN' || event.key.toLowerCase() === 'n';
    if (!isN || !event.altKey || event.ctrlKey || event.metaKey || !allowed()) return;
    event.preventDefault();
    void store.quickNote();
  };
  const onEvent = () => {
    if (allowed()) void store.quickNote();
  };
  target.addEventListener('keydown', onKey);
  target.addEventListener(QUICK_NOTE_EVENT, onEvent);
  return () => {
    target.removeEventListener('keydown', onKey);
    target.removeEventListener(QUICK_NOTE_EVENT, onEvent);
  };
}
