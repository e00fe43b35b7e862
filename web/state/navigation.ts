import { topSectionOf, topSections, topicOf, topicsOf } from './treeHelpers';
import type { AppState, NotebookRow, PageRow, SectionRow } from './types';

type NavState = Pick<AppState, 'sections' | 'pages' | 'lastPage'>;

function pageById(state: NavState, id: string | null | undefined): PageRow | undefined {
  return id ? state.pages.find((p) => p.id === id) : undefined;
}

/** The page last opened in topic T while it is still in T, else T itself. */
export function rememberedPageOfTopic(state: NavState, topicId: string): string {
  const remembered = pageById(state, state.lastPage[topicId]);
  if (remembered && topicOf(state, remembered.id) === topicId) return remembered.id;
  return topicId;
}

/** The page last opened in top-level section S while still in S, else its first topic's remembered page, else none. */
export function rememberedPageOfSection(state: NavState, sectionId: string): string | null {
  const remembered = pageById(state, state.lastPage[sectionId]);
  if (remembered && topSectionOf(state, remembered) === sectionId) return remembered.id;
  const first = topicsOf(state, sectionId)[0];
  return first ? rememberedPageOfTopic(state, first.id) : null;
}

/**
 * Where to go when a page disappears: its first ancestor not gone; else, among the topics of its
 * top-level section, the first after its own topic that is not gone, else the nearest before it.
 * `state` is the tree the page was last seen in.
 */
export function nearestSurvivingNeighbour(state: NavState, pageId: string, gone: Set<string>): string | null {
  const page = pageById(state, pageId);
  if (!page) return null;
  const seen = new Set([page.id]);
  let parent = pageById(state, page.parentId);
  while (parent && !seen.has(parent.id)) {
    if (!gone.has(parent.id)) return parent.id;
    seen.add(parent.id);
    parent = pageById(state, parent.parentId);
  }
  const top = topSectionOf(state, page);
  if (!top) return null;
  const topics = topicsOf(state, top).map((p) => p.id);
  const own = topics.indexOf(topicOf(state, page.id) ?? page.id);
  for (let i = own + 1; i < topics.length; i++) if (!gone.has(topics[i])) return topics[i];
  for (let i = own - 1; i >= 0; i--) if (!gone.has(topics[i])) return topics[i];
  return null;
}

/** What a tree load makes current. */
export interface Resolution {
  notebookId: string | null;
  sectionId: string | null;
  activePageId: string | null;
}

/**
 * The current notebook, section and open page after loading `next`, given the state before.
 * `firstLoad` is true for the first load since sign-in.
 */
export function resolveAfterLoad(
  before: Pick<AppState, 'sections' | 'pages' | 'lastPage' | 'notebookId' | 'sectionId' | 'activePageId' | 'treeLoaded'>,
  next: { notebooks: NotebookRow[]; sections: SectionRow[]; pages: PageRow[] },
): Resolution {
  const ids = new Set(next.pages.map((p) => p.id));
  const after: NavState = { sections: next.sections, pages: next.pages, lastPage: before.lastPage };

  let notebookId = next.notebooks.some((n) => n.id === before.notebookId)
    ? before.notebookId
    : (next.notebooks[0]?.id ?? null);
  const tops = topSections(next.sections, notebookId);
  let sectionId = tops.some((s) => s.id === before.sectionId) ? before.sectionId : (tops[0]?.id ?? null);

  let activePageId: string | null = null;
  if (before.activePageId && ids.has(before.activePageId)) {
    activePageId = before.activePageId;
  } else if (before.activePageId && before.treeLoaded) {
    const gone = new Set(before.pages.map((p) => p.id).filter((id) => !ids.has(id)));
    activePageId = nearestSurvivingNeighbour(before, before.activePageId, gone);
  }

  const open = pageById(after, activePageId);
  if (open) {
    sectionId = topSectionOf(after, open);
    notebookId = next.sections.find((s) => s.id === sectionId)?.notebookId ?? notebookId;
  } else {
    activePageId = sectionId ? rememberedPageOfSection(after, sectionId) : null;
    if (!activePageId && !before.treeLoaded) {
      const withTopics = tops.find((s) => topicsOf(after, s.id).length > 0);
      if (withTopics) {
        sectionId = withTopics.id;
        activePageId = rememberedPageOfSection(after, withTopics.id);
      }
    }
  }
  return { notebookId, sectionId, activePageId };
}
