import { errorText } from '../storage/errorText';
import type { AppStore } from './AppStore';
import { placePagePlan, placeSectionPlan, shiftTarget } from './placement';
import { subtreeOf } from './treeActions';
import { topSectionOf } from './treeHelpers';

const byPosition = <T extends { position: number }>(a: T, b: T) => a.position - b.position;

/**
 * Moves or reorders a page: optimistically in the record (its subtree follows to the target
 * section, which is shown expanded), then on the service; the old list comes back on failure.
 */
export async function placePage(
  store: AppStore,
  id: string,
  target: { sectionId?: string | null; parentId?: string | null; beforeId?: string | null },
): Promise<void> {
  const before = store.getState();
  const page = before.pages.find((p) => p.id === id);
  const plan = placePagePlan(before.pages, id, target);
  if (!page || !plan) return;
  const subtree = subtreeOf(before.pages, id);
  const moved = page.sectionId !== plan.sectionId || page.parentId !== plan.parentId;
  store.set({
    pages: before.pages.map((p) =>
      p.id === id
        ? { ...p, sectionId: plan.sectionId, parentId: plan.parentId, position: plan.position }
        : subtree.has(p.id)
          ? { ...p, sectionId: plan.sectionId }
          : p,
    ),
    collapsed: { ...before.collapsed, [plan.sectionId]: false },
  });
  const body = plan.parentId
    ? { parentId: plan.parentId, position: plan.position }
    : { sectionId: plan.sectionId, parentId: null, position: plan.position };
  try {
    await store.deps.api.patch(`/api/pages/${id}`, body);
  } catch (error) {
    store.set({ pages: before.pages });
    store.toast(errorText(error), 'error');
    return;
  }
  if (!moved) return;
  const open = store.getState().activePageId;
  if (open && subtree.has(open)) store.openPage(open);
  store.toast('Sayfa taşındı.');
}

/** Moves a page to the root of another section (when it is elsewhere or under a parent). */
export function movePage(store: AppStore, id: string, sectionId: string): Promise<void> | undefined {
  const page = store.getState().pages.find((p) => p.id === id);
  if (!page || (page.sectionId === sectionId && page.parentId === null)) return undefined;
  return placePage(store, id, { sectionId, parentId: null });
}

/** One step up (negative) or down among the page's siblings. */
export function shiftPage(store: AppStore, id: string, direction: number): Promise<void> | undefined {
  const pages = store.getState().pages;
  const page = pages.find((p) => p.id === id);
  if (!page) return undefined;
  const siblings = pages.filter((p) => p.sectionId === page.sectionId && p.parentId === page.parentId).sort(byPosition);
  const beforeId = shiftTarget(siblings, id, direction);
  if (beforeId === undefined) return undefined;
  return placePage(store, id, { sectionId: page.sectionId, parentId: page.parentId, beforeId });
}

/** Moves or reorders a section; the old list and current section come back on failure. */
export async function placeSection(
  store: AppStore,
  id: string,
  target: { parentId?: string | null; beforeId?: string | null },
): Promise<void> {
  const before = store.getState();
  const section = before.sections.find((s) => s.id === id);
  const plan = placeSectionPlan(before.sections, id, target);
  if (!section || plan === null) return;
  if (plan === 'has-subsections') {
    store.toast('Önce bu bölümün konularını taşı ya da sil; konuları olan bölüm konuya çevrilemez.', 'error');
    return;
  }
  const parentChanged = section.parentId !== plan.parentId;
  const sections = before.sections.map((s) =>
    s.id === id ? { ...s, parentId: plan.parentId, position: plan.position, notebookId: plan.notebookId } : s,
  );
  let sectionId = before.sectionId;
  if (sectionId === id && plan.parentId) sectionId = plan.parentId;
  const open = before.pages.find((p) => p.id === before.activePageId);
  const openTop = open ? topSectionOf({ sections, pages: before.pages }, open) : null;
  if (openTop && openTop !== sectionId) sectionId = openTop;
  store.set({
    sections,
    sectionId,
    ...(parentChanged ? { collapsed: { ...before.collapsed, [id]: false } } : {}),
  });
  const body = parentChanged ? { parentId: plan.parentId, position: plan.position } : { position: plan.position };
  try {
    await store.deps.api.patch(`/api/sections/${id}`, body);
  } catch (error) {
    store.set({ sections: before.sections, sectionId: before.sectionId });
    store.toast(errorText(error), 'error');
    return;
  }
  if (!parentChanged) return;
  const parent = sections.find((s) => s.id === plan.parentId);
  if (section.parentId && plan.parentId) store.toast('Konu taşındı.');
  else if (plan.parentId) store.toast(`"${section.name}" artık "${parent?.name ?? ''}" bölümünün bir konusu.`);
  else store.toast(`"${section.name}" artık ayrı bir bölüm.`);
}

/** One step up (negative) or down among the sections with the same notebook and parent. */
export function shiftSection(store: AppStore, id: string, direction: number): Promise<void> | undefined {
  const sections = store.getState().sections;
  const section = sections.find((s) => s.id === id);
  if (!section) return undefined;
  const siblings = sections
    .filter((s) => s.notebookId === section.notebookId && s.parentId === section.parentId)
    .sort(byPosition);
  const beforeId = shiftTarget(siblings, id, direction);
  if (beforeId === undefined) return undefined;
  return placeSection(store, id, { parentId: section.parentId, beforeId });
}
