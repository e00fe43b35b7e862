import { ApiError } from './ApiError';
import { DEFAULT_SECTION_COLOR } from './sectionPalette';
import { isoNow, type TreeCore } from './TreeCore';
import { notFound } from './treeErrors';
import { idKey, type PageRecord, type SectionRecord, type TreeRecords } from './treeRecords';

/** Trash rows listed at most. */
export const TRASH_LIMIT = 300;

/** A page in the trash as the trash listing shows it. */
export interface TrashRow {
  id: string;
  title: string;
  deletedAt: string;
  /** "<parent section> › <section>" for a page in a sub-section, else the section's name. */
  sectionName: string;
  sectionColor: string;
}

function trashedPage(records: TreeRecords, id: string): PageRecord {
  const page = records.page(id);
  if (!page || page.deletedAt === null) throw new ApiError(404, 'bulunamadi', 'Sayfa çöp kutusunda değil.');
  return page;
}

/** Moves a page and every descendant not yet in the trash to the trash under one time; answers their ids. */
export function deletePage(tree: TreeCore, id: string): Promise<string[]> {
  return tree.commit((records) => {
    const page = records.page(id);
    if (!page) throw notFound('Sayfa');
    tree.openCheck(page.sectionId, records);
    const moved = records.descendants(page.id).filter((one) => one.deletedAt === null);
    if (moved.length === 0) throw notFound('Sayfa');
    const t = isoNow();
    for (const one of moved) tree.fields(tree.maps.pages, one.id).set('deletedAt', t);
    return moved.map((one) => one.id);
  });
}

/** Removes a page in the trash for good and records it as purged, so every device drops its files. Its descendants stay. */
export function purgePage(tree: TreeCore, id: string): Promise<void> {
  return tree.commit((records) => {
    const page = trashedPage(records, id);
    tree.openCheck(page.sectionId, records);
    tree.maps.pages.delete(page.id);
    tree.maps.purged.set(page.id, Date.now());
  });
}

/**
 * Brings a page back from the trash with exactly the descendants deleted together with it (same
 * trash time). It becomes a root page when its parent is gone or still in the trash; its section,
 * that section's parent and their notebook come back too.
 */
export function restorePage(tree: TreeCore, id: string): Promise<void> {
  return tree.commit((records) => {
    const page = trashedPage(records, id);
    tree.openCheck(page.sectionId, records);
    const t = isoNow();
    for (const one of records.descendants(page.id)) {
      if (one.deletedAt !== page.deletedAt) continue;
      const stored = tree.fields(tree.maps.pages, one.id);
      stored.set('deletedAt', null);
      stored.set('updatedAt', t);
    }
    const parent = records.page(page.parentId);
    if (page.parentId !== null && (!parent || parent.deletedAt !== null)) tree.fields(tree.maps.pages, page.id).set('parentId', null);
    const section = records.section(page.sectionId);
    if (!section) return;
    const parentSection = records.section(section.parentId);
    for (const one of [section, parentSection]) {
      if (one && one.deletedAt !== null) tree.fields(tree.maps.sections, one.id).set('deletedAt', null);
    }
    const notebook = records.notebook(section.notebookId);
    if (notebook && notebook.deletedAt !== null) tree.fields(tree.maps.notebooks, notebook.id).set('deletedAt', null);
  });
}

/** The pages in the trash outside closed sections, newest first, at most 300. */
export function trashRows(tree: TreeCore): TrashRow[] {
  const records = tree.records();
  const rows: TrashRow[] = [];
  for (const page of records.pages) {
    if (page.deletedAt === null || tree.sectionClosed(page.sectionId, records)) continue;
    const section = records.section(page.sectionId);
    const parent = records.section(section?.parentId);
    const name = section ? tree.sectionName(section) : '';
    rows.push({
      id: page.id,
      title: tree.pageTitle(page),
      deletedAt: page.deletedAt,
      sectionName: parent && section ? `${tree.sectionName(parent)} › ${name}` : name,
      sectionColor: parent?.color ?? section?.color ?? DEFAULT_SECTION_COLOR,
    });
  }
  rows.sort((a, b) => (a.deletedAt < b.deletedAt ? 1 : a.deletedAt > b.deletedAt ? -1 : 0));
  return rows.slice(0, TRASH_LIMIT);
}

/**
 * Purges every page in the trash outside closed sections, then removes what the trash no longer
 * needs: sub-sections without pages, sections without pages or sub-sections, and notebooks
 * without sections. Answers the purged ids.
 */
export function emptyTrash(tree: TreeCore): Promise<string[]> {
  return tree.commit((records) => {
    const purged = records.pages.filter((page) => page.deletedAt !== null && !tree.sectionClosed(page.sectionId, records));
    const purgedKeys = new Set(purged.map((page) => idKey(page.id)));
    const holding = new Set(records.pages.filter((page) => !purgedKeys.has(idKey(page.id))).map((page) => idKey(page.sectionId)));
    const now = Date.now();
    for (const page of purged) {
      tree.maps.pages.delete(page.id);
      tree.maps.purged.set(page.id, now);
    }
    let sections = records.sections;
    const removeSections = (drop: (section: SectionRecord) => boolean) => {
      const kept: SectionRecord[] = [];
      for (const section of sections) {
        if (drop(section)) tree.maps.sections.delete(section.id);
        else kept.push(section);
      }
      sections = kept;
    };
    removeSections((section) => section.deletedAt !== null && section.parentId !== null && !holding.has(idKey(section.id)));
    const parents = new Set(sections.filter((section) => section.parentId !== null).map((section) => idKey(section.parentId!)));
    removeSections((section) => section.deletedAt !== null && !holding.has(idKey(section.id)) && !parents.has(idKey(section.id)));
    const used = new Set(sections.map((section) => idKey(section.notebookId)));
    for (const notebook of records.notebooks) {
      if (notebook.deletedAt !== null && !used.has(idKey(notebook.id))) tree.maps.notebooks.delete(notebook.id);
    }
    return purged.map((page) => page.id);
  });
}
