import { errorText } from '../storage/errorText';
import type { AppStore } from './AppStore';

/** Ids of the given top-level sections and of their sub-sections. */
function sectionFamily(store: AppStore, sectionIds: Set<string>): Set<string> {
  const sections = store.getState().sections;
  return new Set(sections.filter((s) => sectionIds.has(s.id) || (s.parentId !== null && sectionIds.has(s.parentId))).map((s) => s.id));
}

function pagesIn(store: AppStore, sectionIds: Set<string>): string[] {
  return store
    .getState()
    .pages.filter((p) => sectionIds.has(p.sectionId))
    .map((p) => p.id);
}

/**
 * Lets go of everything the screens hold of the pages in `sectionIds` before their key goes:
 * pending renames are sent while they can still be sealed, the open page closes when it is
 * inside (with the dialog and find when `withDialog`), and those pages' sources are released.
 */
async function letGoOf(store: AppStore, sectionIds: Set<string>, withDialog: boolean): Promise<void> {
  await store.flushRenames();
  const inside = pagesIn(store, sectionFamily(store, sectionIds));
  const open = store.getState().activePageId;
  if (open && inside.includes(open)) {
    store.closePage();
    if (withDialog) {
      store.closeDialog();
      store.closeFind();
    }
  }
  store.releasePageSources(inside);
}

/** Opens a section's lock, then reloads the tree; failures reach the caller (the lock screen shows them). */
export async function unlockSection(store: AppStore, id: string, password: string): Promise<void> {
  await store.deps.api.post(`/api/sections/${id}/unlock`, { password });
  await store.loadTree();
}

/** Closes one section's lock ("Şimdi kilitle"); a failure becomes an error toast. */
export async function closeSection(store: AppStore, id: string): Promise<void> {
  try {
    await letGoOf(store, new Set([id]), false);
    await store.deps.api.post(`/api/sections/${id}/close`);
    await store.loadTree();
  } catch (error) {
    store.toast(errorText(error), 'error');
  }
}

/** Closes every open lock (the idle auto-lock calls this); nothing when none is open. A failure becomes an error toast. */
export async function closeAllLocks(store: AppStore): Promise<void> {
  const openLocked = store.getState().sections.filter((s) => s.lock === 'open');
  if (openLocked.length === 0) return;
  try {
    await letGoOf(store, new Set(openLocked.map((s) => s.id)), true);
    await store.deps.api.post('/api/locks/close');
    await store.loadTree();
  } catch (error) {
    store.toast(errorText(error), 'error');
  }
}
