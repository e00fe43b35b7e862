import type { PageRow, SectionRow } from '../../state/types';
import type { DragItem } from './dragItem';
import type { DropZone } from './zones';

/** Where a dropped page goes, as the store's `placePage` takes it. */
export interface PageTarget {
  sectionId?: string | null;
  parentId?: string | null;
  beforeId?: string | null;
}

/** What a drop would do: the zone to mark and the move to make. */
export type DropPlan =
  | { zone: DropZone; kind: 'page'; id: string; target: PageTarget }
  | { zone: DropZone; kind: 'section'; id: string; beforeId: string | null }
  | { zone: DropZone; kind: 'subsection'; id: string; parentId: string };

/** The id after `anchor` in `ids` once `dragged` is taken out, or null. */
export function nextWithout(ids: readonly string[], anchor: string, dragged: string): string | null {
  const rest = ids.filter((id) => id !== dragged);
  const at = rest.indexOf(anchor);
  return at >= 0 ? (rest[at + 1] ?? null) : null;
}

/**
 * A topic row of the tree: pages other than the row; `into` only for a page without children that
 * is not already the row's child; before or after makes the page a topic next to the row.
 * `rows` are the listed topic ids in order. Nothing while a filter is set.
 */
export function topicRowDrop(
  pages: readonly PageRow[],
  item: DragItem,
  row: PageRow,
  zone: DropZone,
  rows: readonly string[],
  filtered: boolean,
): DropPlan | null {
  if (filtered || item.kind !== 'page' || item.id === row.id) return null;
  if (zone === 'into') {
    const dragged = pages.find((p) => p.id === item.id);
    const hasChildren = pages.some((p) => p.parentId === item.id);
    if (!dragged || hasChildren || dragged.parentId === row.id) return null;
    return { zone, kind: 'page', id: item.id, target: { parentId: row.id } };
  }
  const beforeId = zone === 'before' ? row.id : nextWithout(rows, row.id, item.id);
  return { zone, kind: 'page', id: item.id, target: { sectionId: row.sectionId, parentId: null, beforeId } };
}

/** The tree panel's head: any page becomes a topic of the section. Nothing while a filter is set. */
export function treeHeadDrop(item: DragItem, sectionId: string, filtered: boolean): DropPlan | null {
  if (filtered || item.kind !== 'page') return null;
  return { zone: 'into', kind: 'page', id: item.id, target: { sectionId, parentId: null } };
}

/**
 * Whether section `id` may become a sub-section of the top-level section `parentId`, as the tree
 * allows it: not itself, not one with sub-sections of its own, not one with a lock, and not
 * under a section whose lock is closed.
 */
export function canNestSection(sections: readonly SectionRow[], id: string, parentId: string): boolean {
  const section = sections.find((s) => s.id === id);
  const parent = sections.find((s) => s.id === parentId);
  if (!section || !parent || id === parentId || parent.parentId !== null) return false;
  if (section.lock || parent.lock === 'closed') return false;
  return !sections.some((s) => s.parentId === id);
}

/**
 * A section tab of the rail: a page goes `into` it as a topic; another section is put before or
 * after it, or, in the middle band when it may be nested there (`zone` from the vertical rule:
 * threshold 0.5 when it may not), goes `into` it as a sub-section. `tabs` are the tab ids in order.
 */
export function sectionTabDrop(item: DragItem, tabId: string, zone: DropZone, tabs: readonly string[]): DropPlan | null {
  if (item.kind === 'page') return { zone: 'into', kind: 'page', id: item.id, target: { sectionId: tabId, parentId: null } };
  if (item.id === tabId) return null;
  if (zone === 'into') return { zone, kind: 'subsection', id: item.id, parentId: tabId };
  const beforeId = zone === 'before' ? tabId : nextWithout(tabs, tabId, item.id);
  return { zone, kind: 'section', id: item.id, beforeId };
}

/**
 * A page tab Q of topic T: a page other than Q and T goes next to Q under Q's parent (T when Q
 * has none). `tabs` are the tab ids after "Ana sayfa", in order.
 */
export function pageTabDrop(
  item: DragItem,
  tab: PageRow,
  topicId: string,
  zone: DropZone,
  tabs: readonly string[],
): DropPlan | null {
  if (item.kind !== 'page' || item.id === tab.id || item.id === topicId) return null;
  const beforeId = zone === 'before' ? tab.id : nextWithout(tabs, tab.id, item.id);
  return { zone, kind: 'page', id: item.id, target: { parentId: tab.parentId ?? topicId, beforeId } };
}

/** The "Ana sayfa" tab: a page other than the topic becomes the topic's first page. */
export function mainTabDrop(item: DragItem, topicId: string, tabs: readonly string[]): DropPlan | null {
  if (item.kind !== 'page' || item.id === topicId) return null;
  const beforeId = tabs.find((id) => id !== item.id) ?? null;
  return { zone: 'after', kind: 'page', id: item.id, target: { parentId: topicId, beforeId } };
}

/** An entry of the peek panel: a page becomes a topic of that section. */
export function peekEntryDrop(item: DragItem, sectionId: string): DropPlan | null {
  if (item.kind !== 'page') return null;
  return { zone: 'into', kind: 'page', id: item.id, target: { sectionId, parentId: null } };
}
