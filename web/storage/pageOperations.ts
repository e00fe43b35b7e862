import { isoNow, type PageView, type TreeCore } from './TreeCore';
import { badMove, badRequest, idTaken, notFound } from './treeErrors';
import { checkParent, checkPosition, checkTitle, checkUuid, fieldsOf, newRecordId } from './treeInput';
import { idKey } from './treeRecords';

/** The sealed form of a non-empty title for a locked section, else null (stored plain). */
async function sealedTitle(tree: TreeCore, sectionId: string, title: string | undefined): Promise<string | null> {
  if (!title) return null;
  const lock = tree.sectionLock(sectionId);
  return lock === null ? null : tree.keyring.sealText(lock, title);
}

/**
 * Adds a page to a section, at the root or under a page of the same section, after every page
 * of the section not in the trash. A title for a locked section is stored sealed.
 */
export async function createPage(tree: TreeCore, input: unknown): Promise<PageView> {
  const fields = fieldsOf(input);
  const sectionId = checkUuid(fields.sectionId);
  const parentId = checkParent(fields.parentId);
  const title = checkTitle(fields.title);
  const id = newRecordId(fields.id);
  tree.openCheck(sectionId);
  const sealed = await sealedTitle(tree, sectionId, title);
  return tree.commit((records) => {
    const section = records.section(sectionId);
    if (!section || section.deletedAt !== null) throw notFound('Bölüm');
    if (tree.pageIdTaken(id, records)) throw idTaken();
    const key = idKey(section.id);
    if (parentId !== null) {
      const parent = records.page(parentId);
      if (!parent || parent.deletedAt !== null || idKey(parent.sectionId) !== key) throw notFound('Üst sayfa');
    }
    const parent = parentId === null ? null : records.page(parentId)!.id;
    const siblings = records.pages.filter((page) => page.deletedAt === null && idKey(page.sectionId) === key);
    const position = siblings.length > 0 ? Math.max(...siblings.map((page) => page.position)) + 1 : 1;
    const t = isoNow();
    const values: Record<string, unknown> = {
      sectionId: section.id,
      parentId: parent,
      title: sealed === null ? title : '',
      position,
      stickyCount: 0,
      createdAt: t,
      updatedAt: t,
      contentUpdatedAt: null,
    };
    if (sealed !== null) values.titleEnc = sealed;
    tree.insert(tree.maps.pages, id, values);
    return { id, sectionId: section.id, parentId: parent, title, position, stickyCount: 0, updatedAt: t, contentUpdatedAt: null };
  });
}

/**
 * Renames, reorders or moves a page. Under another page it joins that page's section; to another
 * section without a parent it becomes a root page there. A page that changes section takes its
 * whole subtree along (trash included). It never moves under itself or its own descendants.
 */
export async function patchPage(tree: TreeCore, id: string, input: unknown): Promise<PageView> {
  const fields = fieldsOf(input);
  const title = fields.title === undefined ? undefined : checkTitle(fields.title);
  const position = fields.position === undefined ? undefined : checkPosition(fields.position);
  const sectionId = fields.sectionId === undefined ? undefined : checkUuid(fields.sectionId);
  const parentId = fields.parentId === undefined ? undefined : checkParent(fields.parentId);

  const before = tree.records();
  const current = before.page(id)?.sectionId;
  let target = current;
  if (typeof parentId === 'string') target = before.page(parentId)?.sectionId ?? current;
  else if (sectionId !== undefined) target = sectionId;
  tree.openCheck(current, before);
  tree.openCheck(target, before);
  const sealed = target === undefined ? null : await sealedTitle(tree, target, title);

  return tree.commit((records) => {
    const page = records.page(id);
    if (!page || page.deletedAt !== null) throw notFound('Sayfa');
    let newParent = page.parentId;
    let newSection = page.sectionId;
    if (parentId === null) {
      newParent = null;
    } else if (parentId !== undefined) {
      if (idKey(parentId) === idKey(page.id)) throw badMove('Sayfa kendi altına taşınamaz.');
      if (records.descendants(page.id).some((one) => idKey(one.id) === idKey(parentId))) {
        throw badMove('Sayfa kendi alt sayfasının altına taşınamaz.');
      }
      const parent = records.page(parentId);
      if (!parent || parent.deletedAt !== null) throw notFound('Üst sayfa');
      newParent = parent.id;
      newSection = parent.sectionId;
    }
    if (sectionId !== undefined && idKey(sectionId) !== idKey(newSection)) {
      // A page and its parent always share a section; a request naming both must agree.
      if (typeof parentId === 'string') throw badRequest();
      const section = records.section(sectionId);
      if (!section || section.deletedAt !== null) throw notFound('Bölüm');
      newSection = section.id;
      if (parentId === undefined) newParent = null;
    }
    const t = isoNow();
    if (idKey(newSection) !== idKey(page.sectionId)) {
      for (const moved of records.descendants(page.id)) tree.fields(tree.maps.pages, moved.id).set('sectionId', newSection);
    }
    const stored = tree.fields(tree.maps.pages, page.id);
    if (title !== undefined) {
      stored.set('title', sealed === null ? title : '');
      if (sealed !== null) stored.set('titleEnc', sealed);
      else if (stored.has('titleEnc')) stored.delete('titleEnc');
    }
    if (position !== undefined) stored.set('position', position);
    if (newParent !== page.parentId) stored.set('parentId', newParent);
    stored.set('updatedAt', t);
    return {
      ...tree.pageView(page),
      sectionId: newSection,
      parentId: newParent,
      title: title ?? tree.pageTitle(page),
      position: position ?? page.position,
      updatedAt: t,
    };
  });
}
