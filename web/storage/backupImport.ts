import * as Y from 'yjs';
import { ApiError } from './ApiError';
import { base64ToBytes } from './base64';
import { deviceFilePath, PAGES_DIR } from './folderLayout';
import { encodeFrame } from './frame';
import type { LocalBackend } from './LocalBackend';
import { summarizePage } from './PageSummary';
import type { ImportCounts, ImportedContent } from './planImport';
import { badRequest } from './treeErrors';
import { fieldsOf } from './treeInput';
import { applyStoredUpdate } from './storedUpdate';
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
  for (const content of contents.values()) {
    const bytes = encodeFrame({ cihaz: device, zaman: Date.now() }, content.state);
    await backend.storage.write(deviceFilePath(`${PAGES_DIR}/${content.id}`, device), bytes);
  }
  await plan.commit();
  return { ok: true, ...plan.counts };
}
