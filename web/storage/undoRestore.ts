import type { LocalBackend } from './LocalBackend';
import { endRestoreJournal, readRestoreJournal, type RestorePlan } from './restoreJournal';
import type { TreeCore } from './TreeCore';
import { idKey } from './treeRecords';

/** Told at the start after a restore that never ended was removed: which notebooks went. */
export function undoneRestoreText(names: string[]): string {
  const removed = names.length === 0 ? 'notlarına bir şey eklenmemişti' : `eklediği ${names.map((name) => `"${name}"`).join(', ')} defteri kaldırıldı`;
  return `Önceki geri yükleme yarıda kalmıştı; ${removed}. Yedek dosyan duruyor, yeniden geri yükleyebilirsin.`;
}

/**
 * Removes the records a restore added, as far as nothing else has come to live under them: a
 * page goes when it is still in one of the restore's sections, a section when nothing that stays
 * is in it, a notebook when no section that stays is in it. Every page of the plan is recorded as
 * purged, so that every device drops its files, also of pages whose records were never stored.
 * Answers the names of the notebooks removed.
 */
export function dropRestoredRecords(tree: TreeCore, plan: RestorePlan): Promise<string[]> {
  return tree.commit((records) => {
    const planSections = new Set(plan.sections.map(idKey));
    const planNotebooks = new Set(plan.notebooks.map((notebook) => idKey(notebook.id)));
    const droppedPages = new Set(plan.pages.map(idKey).filter((id) => {
      const page = records.page(id);
      return !page || planSections.has(idKey(page.sectionId));
    }));
    const stays = (section: { id: string; notebookId: string }, dropped: Set<string>) =>
      !planSections.has(idKey(section.id)) ||
      !planNotebooks.has(idKey(section.notebookId)) ||
      records.pages.some((page) => idKey(page.sectionId) === idKey(section.id) && !droppedPages.has(idKey(page.id))) ||
      records.sections.some((child) => child.parentId !== null && idKey(child.parentId) === idKey(section.id) && !dropped.has(idKey(child.id)));
    // Sub-sections first: a top-level section stays when one of its sub-sections does.
    const droppedSections = new Set<string>();
    for (const section of [...records.sections].sort((a, b) => Number(a.parentId === null) - Number(b.parentId === null))) {
      if (!stays(section, droppedSections)) droppedSections.add(idKey(section.id));
    }
    const names: string[] = [];
    for (const notebook of records.notebooks) {
      if (!planNotebooks.has(idKey(notebook.id))) continue;
      if (records.sections.some((section) => idKey(section.notebookId) === idKey(notebook.id) && !droppedSections.has(idKey(section.id)))) continue;
      tree.maps.notebooks.delete(notebook.id);
      names.push(notebook.name);
    }
    for (const section of records.sections) if (droppedSections.has(idKey(section.id))) tree.maps.sections.delete(section.id);
    const now = Date.now();
    for (const id of droppedPages) {
      const page = records.page(id);
      if (page) tree.maps.pages.delete(page.id);
      tree.maps.purged.set(page?.id ?? id, now);
    }
    return names;
  });
}

/**
 * At start-up: when this device began a restore that never ended (the program was killed
 * midway), removes what it added (the records as {@link dropRestoredRecords} says, and the files
 * of its pages) and the journal. The backup file itself is untouched, so nothing is lost that a
 * new restore does not bring back; images stay, as they may be shared with other notes. Answers
 * the text to tell the user, or null when there was nothing to undo.
 */
export async function undoUnfinishedRestore(backend: LocalBackend): Promise<string | null> {
  const device = backend.device();
  const plan = await readRestoreJournal(backend.storage, device);
  if (!plan) return null;
  const names = await dropRestoredRecords(backend.tree, plan);
  await backend.dropFiles(plan.pages);
  await endRestoreJournal(backend.storage, device);
  return undoneRestoreText(names);
}
