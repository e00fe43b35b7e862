import { SYNC_DIR } from './folderLayout';
import type { FolderStorage } from './FolderStorage';
import { badRequest } from './treeErrors';
import { fieldsOf } from './treeInput';
import { isUuid } from './uuid';

/** The notebooks, sections and pages a restore is about to add, under their new ids. */
export interface RestorePlan {
  notebooks: { id: string; name: string }[];
  sections: string[];
  pages: string[];
}

/**
 * Where a restore in progress is recorded until it ends: a file of this device in `esitleme`,
 * which cloud sync leaves out and a folder move carries along, so that the next start on this
 * folder, by whatever way it begins, finds what a killed restore left behind.
 */
export function restoreJournalPath(device: string): string {
  return `${SYNC_DIR}/${device}-geri-yukleme.json`;
}

const encoder = new TextEncoder();

/** The plan from a request body; 400 "gecersiz_istek" unless every id is a UUID and every name a text. */
export function restorePlanOf(body: unknown): RestorePlan {
  const fields = fieldsOf(body);
  const { notebooks, sections, pages } = fields;
  if (!Array.isArray(notebooks) || !Array.isArray(sections) || !Array.isArray(pages)) throw badRequest();
  const plan: RestorePlan = { notebooks: [], sections: [], pages: [] };
  for (const notebook of notebooks.map(fieldsOf)) {
    if (!isUuid(notebook.id) || typeof notebook.name !== 'string') throw badRequest();
    plan.notebooks.push({ id: notebook.id, name: notebook.name });
  }
  for (const [list, ids] of [
    [plan.sections, sections],
    [plan.pages, pages],
  ] as const) {
    for (const id of ids) {
      if (!isUuid(id)) throw badRequest();
      list.push(id);
    }
  }
  return plan;
}

/** Records that a restore of `plan` begins. */
export async function beginRestoreJournal(storage: FolderStorage, device: string, plan: RestorePlan): Promise<void> {
  await storage.write(restoreJournalPath(device), encoder.encode(JSON.stringify({ startedAt: new Date().toISOString(), ...plan })));
}

/** Records that the restore ended (whether it succeeded or failed in front of the user). */
export async function endRestoreJournal(storage: FolderStorage, device: string): Promise<void> {
  await storage.remove(restoreJournalPath(device));
}

/**
 * The plan of a restore that began and never ended on this device; null when there is none. A
 * journal that does not read names nothing to remove: it answers an empty plan.
 */
export async function readRestoreJournal(storage: FolderStorage, device: string): Promise<RestorePlan | null> {
  const bytes = await storage.read(restoreJournalPath(device));
  if (bytes === null) return null;
  try {
    return restorePlanOf(JSON.parse(new TextDecoder().decode(bytes)));
  } catch {
    return { notebooks: [], sections: [], pages: [] };
  }
}
