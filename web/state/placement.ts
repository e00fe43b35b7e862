import type { PageRow, SectionRow } from './types';

/**
 * The position that puts an item before `beforeId` among `siblings` (the item itself left out,
 * sorted by position): one more than the last when `beforeId` is empty or unknown (1 when there
 * are none), the mean with the predecessor, or the first's position minus 1.
 */
export function positionBefore(siblings: { id: string; position: number }[], beforeId: string | null | undefined): number {
  const index = beforeId ? siblings.findIndex((s) => s.id === beforeId) : -1;
  if (index < 0) return siblings.length ? siblings[siblings.length - 1].position + 1 : 1;
  if (index === 0) return siblings[0].position - 1;
  return (siblings[index - 1].position + siblings[index].position) / 2;
}

/**
 * Whether a move changes nothing: `beforeId` is the item itself, or the item stays among the same
 * siblings and `beforeId` already follows it (or is empty while it is already last).
 */
export function isNoOpMove(
  orderedWithItem: { id: string }[],
  itemId: string,
  samePlace: boolean,
  beforeId: string | null | undefined,
): boolean {
  if (beforeId === itemId) return true;
  if (!samePlace) return false;
  const index = orderedWithItem.findIndex((s) => s.id === itemId);
  const next = orderedWithItem[index + 1];
  return beforeId ? next?.id === beforeId : next === undefined;
}

const byPosition = <T extends { position: number }>(a: T, b: T) => a.position - b.position;

export interface PagePlacement {
  sectionId: string;
  parentId: string | null;
  position: number;
}

/** Ids of a page's descendants (not the page itself). */
export function descendantIds(pages: PageRow[], pageId: string): Set<string> {
  const out = new Set<string>();
  const queue = [pageId];
  while (queue.length) {
    const id = queue.shift()!;
    for (const p of pages) {
      if (p.parentId === id && !out.has(p.id) && p.id !== pageId) {
        out.add(p.id);
        queue.push(p.id);
      }
    }
  }
  return out;
}

/**
 * Where a page goes, or null when the move is refused or changes nothing. With a parent (which
 * must be a known page, not the page's own descendant) the section is the parent's; else the
 * given section or the page's own, at the root.
 */
export function placePagePlan(
  pages: PageRow[],
  pageId: string,
  target: { sectionId?: string | null; parentId?: string | null; beforeId?: string | null },
): PagePlacement | null {
  const page = pages.find((p) => p.id === pageId);
  if (!page) return null;
  let sectionId: string;
  let parentId: string | null = null;
  if (target.parentId) {
    const parent = pages.find((p) => p.id === target.parentId);
    if (!parent) return null;
    if (parent.id === pageId || descendantIds(pages, pageId).has(parent.id)) return null;
    parentId = parent.id;
    sectionId = parent.sectionId;
  } else {
    sectionId = target.sectionId ?? page.sectionId;
  }
  const ordered = pages.filter((p) => p.sectionId === sectionId && p.parentId === parentId).sort(byPosition);
  const samePlace = page.sectionId === sectionId && page.parentId === parentId;
  if (isNoOpMove(ordered, pageId, samePlace, target.beforeId)) return null;
  const siblings = ordered.filter((p) => p.id !== pageId);
  return { sectionId, parentId, position: positionBefore(siblings, target.beforeId) };
}

/** The `beforeId` that moves an item one step among its ordered siblings, or undefined at that end. */
export function shiftTarget(ordered: { id: string }[], itemId: string, direction: number): string | null | undefined {
  const index = ordered.findIndex((s) => s.id === itemId);
  if (index < 0) return undefined;
  if (direction < 0) return index > 0 ? ordered[index - 1].id : undefined;
  if (index >= ordered.length - 1) return undefined;
  return ordered[index + 2]?.id ?? null;
}

export interface SectionPlacement {
  parentId: string | null;
  notebookId: string;
  position: number;
}

export type SectionPlan = SectionPlacement | 'has-subsections' | null;

/**
 * Where a section goes: under `parentId` when given (null = top level), else under its present
 * parent. Null when refused or nothing changes; 'has-subsections' when a top-level section with
 * sub-sections would become one.
 */
export function placeSectionPlan(
  sections: SectionRow[],
  sectionId: string,
  target: { parentId?: string | null; beforeId?: string | null },
): SectionPlan {
  const section = sections.find((s) => s.id === sectionId);
  if (!section) return null;
  const parentId = target.parentId !== undefined ? target.parentId : section.parentId;
  let notebookId = section.notebookId;
  if (parentId !== null) {
    const parent = sections.find((s) => s.id === parentId);
    if (!parent || parent.parentId !== null || parent.id === sectionId) return null;
    notebookId = parent.notebookId;
    if (section.parentId === null && sections.some((s) => s.parentId === sectionId)) return 'has-subsections';
  }
  const ordered = sections.filter((s) => s.notebookId === notebookId && s.parentId === parentId).sort(byPosition);
  const samePlace = section.parentId === parentId && section.notebookId === notebookId;
  if (isNoOpMove(ordered, sectionId, samePlace, target.beforeId)) return null;
  const siblings = ordered.filter((s) => s.id !== sectionId);
  return { parentId, notebookId, position: positionBefore(siblings, target.beforeId) };
}
