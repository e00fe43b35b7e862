import type { AppStore } from './AppStore';

/** Ids of a top-level section and its sub-sections. */
function sectionFamily(store: AppStore, sectionId: string): Set<string> {
  const sections = store.getState().sections;
  return new Set(sections.filter((s) => s.id === sectionId || s.parentId === sectionId).map((s) => s.id));
}

function pagesIn(store: AppStore, sectionIds: Set<string>): string[] {
  return store
    .getState()
    .pages.filter((p) => sectionIds.has(p.sectionId))
    .map((p) => p.id);
}

/** Opens a section's lock, then reloads the tree; failures reach the caller (the lock screen shows them). */
export async function unlockSection(store: AppStore, id: string, password: string): Promise<void> {
  await store.deps.api.post(`/api/sections/${id}/unlock`, { password });
  await store.loadTree();
}

/** Closes one section's lock: pending renames first, the open page if it is inside, its pages' sources. */
export async function closeSection(store: AppStore, id: string): Promise<void> {
  await store.flushRenames();
  const inside = pagesIn(store, sectionFamily(store, id));
  const open = store.getState().activePageId;
  if (open && inside.includes(open)) store.closePage();
  store.releasePageSources(inside);
  await store.deps.api.post(`/api/sections/${id}/close`);
  await store.loadTree();
}

/** Closes every open lock (the idle auto-lock calls this); nothing when none is open. */
export async function closeAllLocks(store: AppStore): Promise<void> {
  const openLocked = store.getState().sections.filter((s) => s.lock === 'open');
  if (openLocked.length === 0) return;
  await store.flushRenames();
  const family = new Set<string>();
  for (const section of openLocked) for (const id of sectionFamily(store, section.id)) family.add(id);
  const inside = pagesIn(store, family);
  const open = store.getState().activePageId;
  if (open && inside.includes(open)) {
    store.closePage();
    store.set({ dialog: null, find: null });
  }
  store.releasePageSources(inside);
  await store.deps.api.post('/api/locks/close');
  await store.loadTree();
}
