import type { AppState, PageRow, SectionRow } from './types';

type TreeState = Pick<AppState, 'sections' | 'pages'>;

const byPosition = <T extends { position: number }>(a: T, b: T) => a.position - b.position;

/** The notebook's top-level sections by position. */
export function topSections(sections: SectionRow[], notebookId: string | null): SectionRow[] {
  return sections.filter((s) => s.notebookId === notebookId && s.parentId === null).sort(byPosition);
}

/** The section's sub-sections by position. */
export function subSections(sections: SectionRow[], sectionId: string): SectionRow[] {
  return sections.filter((s) => s.parentId === sectionId).sort(byPosition);
}

/** A page's top-level section: its section's parent for a sub-section, else its section. */
export function topSectionOf(state: TreeState, page: PageRow): string | null {
  const section = state.sections.find((s) => s.id === page.sectionId);
  if (!section) return null;
  return section.parentId ?? section.id;
}

/** The root of a page's parent chain (stopping at an unknown parent or a cycle); null for an unknown page. */
export function topicOf(state: TreeState, pageId: string): string | null {
  const byId = new Map(state.pages.map((p) => [p.id, p]));
  let page = byId.get(pageId);
  if (!page) return null;
  const seen = new Set<string>([page.id]);
  while (page.parentId && byId.has(page.parentId) && !seen.has(page.parentId)) {
    page = byId.get(page.parentId)!;
    seen.add(page.id);
  }
  return page.id;
}

/**
 * The topics of a top-level section: its pages without a known parent by position, then the root
 * pages of each of its sub-sections (sub-sections in position order).
 */
export function topicsOf(state: TreeState, sectionId: string): PageRow[] {
  const known = new Set(state.pages.map((p) => p.id));
  const roots = (id: string) =>
    state.pages.filter((p) => p.sectionId === id && !(p.parentId && known.has(p.parentId))).sort(byPosition);
  return [...roots(sectionId), ...subSections(state.sections, sectionId).flatMap((s) => roots(s.id))];
}

const MAX_DESCENDANT_DEPTH = 40;

/** The page's descendants in display order: children by position, each followed by its own, at most 40 levels deep. */
export function pageDescendants(state: TreeState, pageId: string): PageRow[] {
  const out: PageRow[] = [];
  const walk = (id: string, depth: number) => {
    if (depth > MAX_DESCENDANT_DEPTH) return;
    for (const child of state.pages.filter((p) => p.parentId === id).sort(byPosition)) {
      out.push(child);
      walk(child.id, depth + 1);
    }
  };
  walk(pageId, 1);
  return out;
}

/** How a section is named and coloured in lists: "<parent> › <name>" and the parent's colour for a sub-section. */
export function sectionLabel(
  sections: SectionRow[],
  sectionId: string,
): { section?: SectionRow; topic?: SectionRow; label: string; color?: string } {
  const section = sections.find((s) => s.id === sectionId);
  if (!section) return { label: '' };
  const parent = section.parentId ? sections.find((s) => s.id === section.parentId) : undefined;
  if (parent) return { section: parent, topic: section, label: `${parent.name} › ${section.name}`, color: parent.color };
  return { section, label: section.name, color: section.color };
}
