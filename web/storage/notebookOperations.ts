import { ApiError } from './ApiError';
import { isoNow, type TreeCore } from './TreeCore';
import { idTaken, lockedError, notFound } from './treeErrors';
import { checkName, checkPosition, fieldsOf, newRecordId } from './treeInput';
import { idKey, type TreeRecords } from './treeRecords';

/** A notebook as requests answer it. */
export interface NotebookView {
  id: string;
  name: string;
  position: number;
}

function livingNotebook(records: TreeRecords, id: string) {
  const notebook = records.notebook(id);
  if (!notebook || notebook.deletedAt !== null) throw notFound('Defter');
  return notebook;
}

/** Adds a notebook after every notebook not in the trash. */
export async function createNotebook(tree: TreeCore, input: unknown): Promise<NotebookView> {
  const fields = fieldsOf(input);
  const name = checkName(fields.name);
  const id = newRecordId(fields.id);
  return tree.commit((records) => {
    if (records.notebook(id)) throw idTaken();
    const living = records.notebooks.filter((notebook) => notebook.deletedAt === null);
    const position = living.length > 0 ? Math.max(...living.map((notebook) => notebook.position)) + 1 : 1;
    tree.insert(tree.maps.notebooks, id, { name, position, createdAt: isoNow() });
    return { id, name, position };
  });
}

/** Renames or moves a notebook not in the trash. */
export async function patchNotebook(tree: TreeCore, id: string, input: unknown): Promise<NotebookView> {
  const fields = fieldsOf(input);
  const name = fields.name === undefined ? undefined : checkName(fields.name);
  const position = fields.position === undefined ? undefined : checkPosition(fields.position);
  return tree.commit((records) => {
    const notebook = livingNotebook(records, id);
    const stored = tree.fields(tree.maps.notebooks, notebook.id);
    if (name !== undefined) stored.set('name', name);
    if (position !== undefined) stored.set('position', position);
    return { id: notebook.id, name: name ?? notebook.name, position: position ?? notebook.position };
  });
}

/**
 * Moves a notebook to the trash with its sections and their pages, all under one time. The last
 * notebook outside the trash stays, and so does one holding a locked section.
 */
export function deleteNotebook(tree: TreeCore, id: string): Promise<void> {
  return tree.commit((records) => {
    const notebook = livingNotebook(records, id);
    if (records.notebooks.filter((other) => other.deletedAt === null).length === 1) {
      throw new ApiError(409, 'son_defter', 'Son defter silinemez.');
    }
    const key = idKey(notebook.id);
    const sections = records.sections.filter((section) => idKey(section.notebookId) === key);
    if (sections.some((section) => section.deletedAt === null && tree.sectionLock(section.id, records) !== null)) {
      throw lockedError('Bu defterde şifreli bölüm var; önce o bölümün şifresini kaldır.');
    }
    const t = isoNow();
    tree.fields(tree.maps.notebooks, notebook.id).set('deletedAt', t);
    const sectionKeys = new Set(sections.map((section) => idKey(section.id)));
    for (const page of records.pages) {
      if (page.deletedAt === null && sectionKeys.has(idKey(page.sectionId))) tree.fields(tree.maps.pages, page.id).set('deletedAt', t);
    }
    for (const section of sections) if (section.deletedAt === null) tree.fields(tree.maps.sections, section.id).set('deletedAt', t);
  });
}
