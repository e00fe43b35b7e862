import { ApiError } from './ApiError';
import { isoNow, type TreeCore } from './TreeCore';
import { badMove, badRequest, lockedError, idTaken, notFound } from './treeErrors';
import { checkColor, checkName, checkParent, checkPosition, fieldsOf, newRecordId } from './treeInput';
import { isUuid } from './uuid';
import { paletteColor } from './sectionPalette';
import { idKey, type SectionRecord, type TreeRecords } from './treeRecords';

/** A section as requests answer it (`name` is the plain field). */
export interface SectionView {
  id: string;
  notebookId: string;
  parentId: string | null;
  name: string;
  color: string;
  position: number;
}

function livingSection(records: TreeRecords, id: string): SectionRecord {
  const section = records.section(id);
  if (!section || section.deletedAt !== null) throw notFound('Bölüm');
  return section;
}

function nextPosition(siblings: SectionRecord[]): number {
  const living = siblings.filter((section) => section.deletedAt === null);
  return living.length > 0 ? Math.max(...living.map((section) => section.position)) + 1 : 1;
}

function topSectionsOf(records: TreeRecords, notebookId: string): SectionRecord[] {
  const key = idKey(notebookId);
  return records.sections.filter((section) => section.parentId === null && idKey(section.notebookId) === key);
}

function subSectionsOf(records: TreeRecords, sectionId: string): SectionRecord[] {
  const key = idKey(sectionId);
  return records.sections.filter((section) => section.parentId !== null && idKey(section.parentId) === key);
}

/**
 * Adds a top-level section to a notebook, or a sub-section under a top-level section (there is
 * no deeper level). A new top-level section without a colour takes the palette's next one.
 */
export async function createSection(tree: TreeCore, input: unknown): Promise<SectionView> {
  const fields = fieldsOf(input);
  const name = checkName(fields.name);
  const id = newRecordId(fields.id);
  const color = fields.color === undefined || fields.color === null ? null : checkColor(fields.color);
  const parentId = checkParent(fields.parentId);
  const notebookId = isUuid(fields.notebookId) ? fields.notebookId : null;
  if (parentId === null && notebookId === null) throw badRequest('Defter belirtilmeli.');
  return tree.commit((records) => {
    if (records.section(id)) throw idTaken();
    let view: SectionView;
    if (parentId !== null) {
      const parent = livingSection(records, parentId);
      if (parent.parentId !== null) throw new ApiError(400, 'gecersiz_konu', 'Konunun altına konu açılamaz.');
      tree.openCheck(parent.id, records);
      const position = nextPosition(subSectionsOf(records, parent.id));
      view = { id, notebookId: parent.notebookId, parentId: parent.id, name, color: color ?? parent.color, position };
    } else {
      const notebook = records.notebook(notebookId);
      if (!notebook || notebook.deletedAt !== null) throw notFound('Defter');
      const siblings = topSectionsOf(records, notebook.id);
      const living = siblings.filter((section) => section.deletedAt === null).length;
      view = { id, notebookId: notebook.id, parentId: null, name, color: color ?? paletteColor(living), position: nextPosition(siblings) };
    }
    tree.insert(tree.maps.sections, id, { ...view, createdAt: isoNow() });
    return view;
  });
}

/**
 * Renames, recolours or reorders a section, and moves it: under another top-level section (it
 * becomes a sub-section and takes that section's notebook) or, with a null parent, to the top
 * level of its notebook.
 */
export async function patchSection(tree: TreeCore, id: string, input: unknown): Promise<SectionView> {
  const fields = fieldsOf(input);
  const name = fields.name === undefined ? undefined : checkName(fields.name);
  const position = fields.position === undefined ? undefined : checkPosition(fields.position);
  const color = fields.color === undefined ? undefined : checkColor(fields.color);
  const parentId = fields.parentId === undefined ? undefined : checkParent(fields.parentId);
  return tree.commit((records) => {
    const section = livingSection(records, id);
    if (section.parentId !== null) tree.openCheck(section.id, records);
    let notebookId = section.notebookId;
    let newParent = section.parentId;
    if (typeof parentId === 'string') {
      if (idKey(parentId) === idKey(section.id)) throw badMove('Bölüm kendi altına taşınamaz.');
      tree.openCheck(parentId, records);
      if (section.parentId === null && tree.sectionLock(section.id, records) !== null) {
        throw badMove('Şifreli bölüm başka bir bölümün altına alınamaz; önce şifresini kaldır.');
      }
      const parent = livingSection(records, parentId);
      if (parent.parentId !== null) throw badMove('Konunun altına konu taşınamaz.');
      if (subSectionsOf(records, section.id).length > 0) throw badMove('Konuları olan bölüm başka bir bölümün altına alınamaz.');
      newParent = parent.id;
      notebookId = parent.notebookId;
    } else if (parentId === null) {
      newParent = null;
    }
    const stored = tree.fields(tree.maps.sections, section.id);
    if (parentId !== undefined) {
      stored.set('parentId', newParent);
      stored.set('notebookId', notebookId);
    }
    if (name !== undefined) stored.set('name', name);
    if (color !== undefined) stored.set('color', color);
    if (position !== undefined) stored.set('position', position);
    return {
      id: section.id,
      notebookId,
      parentId: newParent,
      name: name ?? section.name,
      color: color ?? section.color,
      position: position ?? section.position,
    };
  });
}

/**
 * Moves a section to the trash with its sub-sections and every page in them, all under one
 * time. A locked top-level section stays until its lock is removed.
 */
export function deleteSection(tree: TreeCore, id: string): Promise<void> {
  return tree.commit((records) => {
    const section = livingSection(records, id);
    if (section.parentId !== null) tree.openCheck(section.id, records);
    else if (tree.sectionLock(section.id, records) !== null) throw lockedError('Şifreli bölüm silinemez; önce şifresini kaldır.');
    const subSections = subSectionsOf(records, section.id);
    const keys = new Set([section, ...subSections].map((one) => idKey(one.id)));
    const t = isoNow();
    tree.fields(tree.maps.sections, section.id).set('deletedAt', t);
    for (const page of records.pages) {
      if (page.deletedAt === null && keys.has(idKey(page.sectionId))) tree.fields(tree.maps.pages, page.id).set('deletedAt', t);
    }
    for (const sub of subSections) if (sub.deletedAt === null) tree.fields(tree.maps.sections, sub.id).set('deletedAt', t);
  });
}
