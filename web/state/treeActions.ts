import { errorText } from '../storage/errorText';
import { ApiError } from '../storage/ApiError';
import type { AppStore } from './AppStore';
import { rememberedPageOfSection } from './navigation';
import { descendantIds } from './placement';
import type { NotebookRow, PageRow, SectionRow, ToastAction } from './types';

/** Runs a data call; a failure becomes an error toast and the answer undefined. */
async function attempt<T>(store: AppStore, call: () => Promise<T>): Promise<T | undefined> {
  try {
    return await call();
  } catch (error) {
    store.toast(errorText(error), 'error');
    return undefined;
  }
}

export async function createNotebook(store: AppStore, name: string): Promise<void> {
  const notebook = (await attempt(store, () => store.deps.api.post('/api/notebooks', { name }))) as NotebookRow | undefined;
  if (!notebook) return;
  const s = store.getState();
  store.set({ notebooks: [...s.notebooks, notebook], notebookId: notebook.id, sectionId: null, activePageId: null });
}

export async function renameNotebook(store: AppStore, id: string, name: string): Promise<void> {
  const notebook = (await attempt(store, () => store.deps.api.patch(`/api/notebooks/${id}`, { name }))) as
    | NotebookRow
    | undefined;
  if (!notebook) return;
  store.set({ notebooks: store.getState().notebooks.map((n) => (n.id === id ? notebook : n)) });
}

/** Drops pages from the record, `recent` and their sources; closes the open page when it was one. */
function dropPages(store: AppStore, gone: Set<string>, extra: Partial<ReturnType<AppStore['getState']>> = {}): void {
  const s = store.getState();
  store.releasePageSources(gone);
  store.set({
    pages: s.pages.filter((p) => !gone.has(p.id)),
    recent: s.recent.filter((id) => !gone.has(id)),
    activePageId: s.activePageId && gone.has(s.activePageId) ? null : s.activePageId,
    ...extra,
  });
}

/**
 * The "Geri al" of a delete toast: restores from the trash the deleted pages that are not under
 * another deleted page (each brings back what was deleted with it, and its section and
 * notebook), reloads the tree and opens `open` when given.
 */
function undoDelete(store: AppStore, roots: string[], open: string | null): ToastAction | undefined {
  if (roots.length === 0) return undefined;
  return {
    label: 'Geri al',
    run: () =>
      void (async () => {
        try {
          for (const id of roots) await store.deps.api.post(`/api/pages/${encodeURIComponent(id)}/restore`);
        } catch (error) {
          store.toast(errorText(error), 'error');
        }
        await store.loadTree();
        if (open && store.getState().pages.some((p) => p.id === open)) store.openPage(open);
        store.toast('Sayfa geri alındı.');
      })(),
  };
}

/** Of the pages in `gone`, those whose parent is not in `gone`. */
function rootsOf(pages: PageRow[], gone: ReadonlySet<string>): string[] {
  return pages.filter((p) => gone.has(p.id) && !(p.parentId && gone.has(p.parentId))).map((p) => p.id);
}

export async function deleteNotebook(store: AppStore, id: string): Promise<void> {
  const before = store.getState();
  const done = await attempt(store, () => store.deps.api.del(`/api/notebooks/${id}`));
  if (done === undefined) return;
  const s = store.getState();
  const name = before.notebooks.find((n) => n.id === id)?.name ?? '';
  const sectionIds = new Set(s.sections.filter((x) => x.notebookId === id).map((x) => x.id));
  const gone = new Set(s.pages.filter((p) => sectionIds.has(p.sectionId)).map((p) => p.id));
  const notebooks = s.notebooks.filter((n) => n.id !== id);
  dropPages(store, gone, { notebooks, sections: s.sections.filter((x) => !sectionIds.has(x.id)) });
  if (s.notebookId === id) {
    store.set({ notebookId: null, sectionId: null });
    if (notebooks[0]) store.selectNotebook(notebooks[0].id);
  }
  store.toast(`"${name}" defteri çöp kutusuna taşındı.`, 'info', undoDelete(store, rootsOf(s.pages, gone), null));
}

export async function createSection(store: AppStore, name: string, parentId?: string | null): Promise<void> {
  const notebookId = store.getState().notebookId;
  if (!notebookId) return;
  const body = parentId ? { parentId, name } : { notebookId, name };
  const section = (await attempt(store, () => store.deps.api.post('/api/sections', body))) as SectionRow | undefined;
  if (!section) return;
  const s = store.getState();
  store.set({ sections: [...s.sections, section] });
  if (section.parentId) {
    store.set({ collapsed: { ...store.getState().collapsed, [section.id]: false } });
  } else {
    store.set({ sectionId: section.id, activePageId: null });
  }
}

export async function updateSection(store: AppStore, id: string, patch: Partial<SectionRow>): Promise<void> {
  const previous = store.getState().sections;
  store.set({ sections: previous.map((x) => (x.id === id ? { ...x, ...patch } : x)) });
  const done = await attempt(store, () => store.deps.api.patch(`/api/sections/${id}`, patch));
  if (done === undefined) store.set({ sections: previous });
}

export async function deleteSection(store: AppStore, id: string): Promise<void> {
  const done = await attempt(store, () => store.deps.api.del(`/api/sections/${id}`));
  if (done === undefined) return;
  const s = store.getState();
  const dropped = new Set(s.sections.filter((x) => x.id === id || x.parentId === id).map((x) => x.id));
  const gone = new Set(s.pages.filter((p) => dropped.has(p.sectionId)).map((p) => p.id));
  const sections = s.sections.filter((x) => !dropped.has(x.id));
  const currentChanged = s.sectionId !== null && dropped.has(s.sectionId);
  const openDropped = s.activePageId !== null && gone.has(s.activePageId);
  const name = s.sections.find((x) => x.id === id)?.name ?? '';
  dropPages(store, gone, { sections });
  store.toast(`"${name}" bölümü çöp kutusuna taşındı.`, 'info', undoDelete(store, rootsOf(s.pages, gone), openDropped ? s.activePageId : null));
  if (!currentChanged && !openDropped) return;
  const current = currentChanged
    ? (sections
        .filter((x) => x.notebookId === s.notebookId && x.parentId === null)
        .sort((a, b) => a.position - b.position)[0]?.id ?? null)
    : s.sectionId;
  store.set({ sectionId: current, activePageId: null });
  const page = current ? rememberedPageOfSection(store.getState(), current) : null;
  if (page) store.openPage(page);
}

/** Creates a page and opens it; answers its id, or null. */
export async function createPage(
  store: AppStore,
  sectionId?: string | null,
  parentId?: string | null,
  title = '',
): Promise<string | null> {
  const section = sectionId ?? store.getState().sectionId;
  if (!section) {
    store.toast('Önce bir bölüm aç.', 'info');
    return null;
  }
  let page: PageRow;
  try {
    page = (await store.deps.api.post('/api/pages', { sectionId: section, parentId: parentId ?? null, title })) as PageRow;
  } catch (error) {
    const offline = error instanceof ApiError && error.status === 0;
    store.toast(offline ? 'Bağlantı yokken yeni sayfa açılamıyor.' : errorText(error), 'error');
    return null;
  }
  const s = store.getState();
  if (!s.pages.some((p) => p.id === page.id)) store.set({ pages: [...s.pages, page] });
  store.set({ pendingFocus: { pageId: page.id, target: /\S/.test(title) ? 'editor' : 'title' } });
  store.openPage(page.id);
  return page.id;
}

/** Shows the title at once and sends it 450 ms after the last change. */
export function renamePage(store: AppStore, id: string, title: string): void {
  store.set({ pages: store.getState().pages.map((p) => (p.id === id ? { ...p, title } : p)) });
  store.renames.schedule(id, title);
}

export async function deletePage(store: AppStore, id: string): Promise<void> {
  const answer = (await attempt(store, () => store.deps.api.del(`/api/pages/${id}`))) as { deleted?: string[] } | undefined;
  if (!answer) return;
  const s = store.getState();
  const deletedPage = s.pages.find((p) => p.id === id);
  const gone = new Set(answer.deleted ?? [id]);
  const open = s.activePageId;
  const next = open && gone.has(open) ? store.neighbourOf(open, gone) : undefined;
  dropPages(store, gone);
  if (next) store.openPage(next);
  const undo = undoDelete(store, [id], open && gone.has(open) ? id : null);
  store.toast(deletedPage?.parentId ? 'Sayfa çöp kutusuna taşındı.' : 'Konu çöp kutusuna taşındı.', 'info', undo);
}

/** The ids of a page and its descendants. */
export function subtreeOf(pages: PageRow[], id: string): Set<string> {
  return new Set([id, ...descendantIds(pages, id)]);
}
