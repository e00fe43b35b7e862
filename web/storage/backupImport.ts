import * as Y from 'yjs';
import { ApiError } from './ApiError';
import { base64ToBytes } from './base64';
import { deviceFilePath, PAGES_DIR } from './folderLayout';
import type { LocalBackend } from './LocalBackend';
import type { NotesTree } from './NotesTree';
import { summarizePage } from './PageSummary';
import type { ImportCounts, ImportedContent } from './planImport';
import { badRequest } from './treeErrors';
import { fieldsOf } from './treeInput';
import { applyStoredUpdate } from './storedUpdate';
import { idKey } from './treeRecords';
import { isUuid } from './uuid';

/** Longest page content a batch may carry, in base64 characters. */
export const IMPORT_CONTENT_LIMIT = 8_388_608;

interface DecodedContent extends ImportedContent {
  id: string;
  state: Uint8Array;
}

function decodeContent(id: unknown, ydoc: unknown): DecodedContent {
  if (typeof ydoc !== 'string' || ydoc.length > IMPORT_CONTENT_LIMIT || !isUuid(id)) throw badRequest();
  const doc = new Y.Doc();
  try {
    if (applyStoredUpdate(doc, base64ToBytes(ydoc))) return { id, summary: summarizePage(doc), state: Y.encodeStateAsUpdate(doc) };
  } catch {
    // Text that is not base64, or content the summary cannot walk: refused below.
  } finally {
    doc.destroy();
  }
  throw new ApiError(400, 'gecersiz_yedek', 'Yedekteki bir sayfanın içeriği okunamadı.');
}

/**
 * The lock each page of a checked batch will have once added: that of its section, which is a
 * section of the tree or a section of the batch under a top-level section of the tree.
 */
function importedLocks(tree: NotesTree, batch: unknown): (pageId: string) => string | null {
  const fields = fieldsOf(batch);
  const parents = new Map<string, unknown>();
  for (const section of Array.isArray(fields.sections) ? fields.sections.map(fieldsOf) : []) if (typeof section.id === 'string') parents.set(idKey(section.id), section.parentId);
  const sections = new Map<string, unknown>();
  for (const page of Array.isArray(fields.pages) ? fields.pages.map(fieldsOf) : []) if (typeof page.id === 'string') sections.set(idKey(page.id), page.sectionId);
  return (pageId) => {
    const sectionId = sections.get(idKey(pageId));
    if (typeof sectionId !== 'string') return null;
    const parent = parents.get(idKey(sectionId));
    if (!parents.has(idKey(sectionId))) return tree.sectionLock(sectionId);
    return typeof parent === 'string' ? tree.sectionLock(parent) : null;
  };
}

/**
 * Stores one batch of a restored backup: decodes every page's content, plans the records (any
 * failure stops before anything is written), writes each page's content as this device's file
 * and adds the records in one commit. Answers the batch's counts.
 */
export async function importBatch(backend: LocalBackend, batch: unknown): Promise<{ ok: true } & ImportCounts> {
  const pages = fieldsOf(batch).pages;
  const contents = new Map<string, DecodedContent>();
  if (Array.isArray(pages)) {
    for (const page of pages.map(fieldsOf)) {
      if (page.ydoc === undefined || page.ydoc === null) continue;
      const content = decodeContent(page.id, page.ydoc);
      contents.set(content.id.toLowerCase(), content);
    }
  }
  const plan = backend.tree.planImport(batch, contents);
  const device = backend.device();
  const lockOf = importedLocks(backend.tree, batch);
  for (const content of contents.values()) {
    // Through the page codec: a page restored into a locked section is written sealed.
    const bytes = await backend.lockCodec(lockOf(content.id)).encode({ cihaz: device, zaman: Date.now() }, content.state);
    await backend.storage.write(deviceFilePath(`${PAGES_DIR}/${content.id}`, device), bytes);
  }
  await plan.commit();
  // Titles restored into a locked section are sealed by the next pass; ask for it now.
  if (backend.tree.maps.locks.size > 0) backend.settler.run().catch((error) => console.warn('[yerel] kilit düzeni kurulamadı:', error));
  return { ok: true, ...plan.counts };
}
