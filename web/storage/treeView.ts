import type { NotebookView } from './notebookOperations';
import type { SectionView } from './sectionOperations';
import type { PageView, TreeCore } from './TreeCore';
import { emptyKeyring } from './TreeKeyring';
import { idKey, type TreeRecords } from './treeRecords';

/** A section of the tree view; a locked top-level section tells whether its lock is open. */
export interface SectionTreeRow extends SectionView {
  lock?: 'open' | 'closed';
}

/** What the interface shows: everything outside the trash that is not behind a closed lock. */
export interface TreeView {
  notebooks: NotebookView[];
  sections: SectionTreeRow[];
  pages: PageView[];
}

function visiblePages(tree: TreeCore, records: TreeRecords) {
  // Decided once per section rather than once per page: listings run over every page.
  const hidden = new Map<string, boolean>();
  for (const section of records.sections) {
    const key = idKey(section.id);
    if (!hidden.has(key)) hidden.set(key, section.deletedAt !== null || tree.sectionClosed(section.id, records));
  }
  return records.pages.filter((page) => page.deletedAt === null && hidden.get(idKey(page.sectionId)) !== true);
}

/**
 * Notebooks outside the trash; sections outside the trash whose notebook is not in the trash,
 * without sub-sections behind a closed lock (a closed top-level section is listed, marked
 * "closed"); pages outside the trash whose section is not in the trash nor closed.
 */
export function treeView(tree: TreeCore): TreeView {
  const records = tree.records();
  const notebooks = records.notebooks
    .filter((notebook) => notebook.deletedAt === null)
    .map((notebook) => ({ id: notebook.id, name: notebook.name, position: notebook.position }));
  const sections: SectionTreeRow[] = [];
  for (const section of records.sections) {
    if (section.deletedAt !== null || records.notebook(section.notebookId)?.deletedAt) continue;
    const lock = tree.sectionLock(section.id, records);
    if (section.parentId !== null && tree.isClosed(lock)) continue;
    const row: SectionTreeRow = {
      id: section.id,
      notebookId: section.notebookId,
      parentId: section.parentId,
      name: tree.sectionName(section),
      color: section.color,
      position: section.position,
    };
    if (section.parentId === null && lock !== null) row.lock = tree.isClosed(lock) ? 'closed' : 'open';
    sections.push(row);
  }
  return { notebooks, sections, pages: visiblePages(tree, records).map((page) => tree.pageView(page)) };
}

/** The pages search, the board and counts work on: outside the trash, in a section neither in the trash nor closed. */
export function activePages(tree: TreeCore): PageView[] {
  return visiblePages(tree, tree.records()).map((page) => tree.pageView(page));
}

/**
 * The tree view as it shows while every lock is closed, whatever keys are held now: a closed
 * section's name and mark, nothing of its sub-sections and pages. What may rest outside the notes
 * folder in the clear.
 */
export function closedTreeView(tree: TreeCore): TreeView {
  const keys = tree.keyring;
  // Nothing else can run between the swap and its undoing: the view is built synchronously.
  tree.setKeyring(emptyKeyring);
  try {
    return treeView(tree);
  } finally {
    tree.setKeyring(keys);
  }
}
