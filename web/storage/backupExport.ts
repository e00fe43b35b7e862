import * as Y from 'yjs';
import { bytesToBase64 } from './base64';
import { DeviceFileDoc } from './DeviceFileDoc';
import type { StorageEntry } from './FolderStorage';
import { PAGES_DIR } from './folderLayout';
import { IMAGE_TYPES, parseImageName } from './imageName';
import type { LocalBackend } from './LocalBackend';
import type { NotebookView } from './notebookOperations';
import { groupPageFiles, pageFolderName } from './pageFileGroups';
import type { SectionView } from './sectionOperations';

/** A page of a backup, with its whole document state. */
export interface BackupPage {
  id: string;
  sectionId: string;
  parentId: string | null;
  title: string;
  position: number;
  createdAt: string | null;
  contentUpdatedAt: string | null;
  /** Base64 of the page document's whole state, or null for a page without content. */
  ydoc: string | null;
}

/** An image a backup can carry. */
export interface BackupFile {
  id: string;
  name: '';
  mime: string;
  size: number;
}

/** The lossless document of a backup (`yedek.json`). */
export interface BackupDocument {
  format: 'kavrak-yedek';
  version: 1;
  app: string;
  exportedAt: string;
  user: { email: string };
  notebooks: NotebookView[];
  sections: SectionView[];
  pages: BackupPage[];
  files: BackupFile[];
  /** How many top-level sections are closed, and therefore missing. */
  lockedSections: number;
}

const OCTET_STREAM = 'application/octet-stream';
/** An encoded state this short is an empty document. */
const EMPTY_STATE_LENGTH = 2;

async function pageState(backend: LocalBackend, pageId: string, entries: Map<string, StorageEntry[]>): Promise<Uint8Array | null> {
  const live = backend.pages.get(pageId);
  if (live?.isLoaded) return Y.encodeStateAsUpdate(live.doc);
  const files = entries.get(pageId.toLowerCase()) ?? [];
  if (files.length === 0) return null;
  const file = new DeviceFileDoc({
    storage: backend.storage,
    dir: `${PAGES_DIR}/${pageFolderName(files, pageId)}`,
    device: () => backend.device(),
    codec: backend.pageCodec(pageId),
  });
  try {
    await file.load(files);
    return file.state();
  } finally {
    await file.close();
  }
}

/**
 * Everything of the tree view as one backup document: notebooks, sections, pages with their
 * content, the images it can carry (plain ones, and sealed ones of open locks that have no plain
 * copy) and the number of closed sections left out.
 */
export async function exportAll(backend: LocalBackend): Promise<BackupDocument> {
  const tree = backend.tree;
  const view = tree.tree();
  const records = tree.records();
  const entries = groupPageFiles(await backend.storage.list(PAGES_DIR, true));
  const pages: BackupPage[] = [];
  for (const page of view.pages) {
    const state = await pageState(backend, page.id, entries);
    pages.push({
      id: page.id,
      sectionId: page.sectionId,
      parentId: page.parentId,
      title: page.title,
      position: page.position,
      createdAt: records.page(page.id)?.createdAt || null,
      contentUpdatedAt: page.contentUpdatedAt,
      ydoc: state && state.length > EMPTY_STATE_LENGTH ? bytesToBase64(state) : null,
    });
  }
  const images = await backend.listImages();
  const sealedLocks = tree.sealedImages();
  const files: BackupFile[] = [];
  for (const [id, entry] of images.plain) {
    const ext = entry.path.slice(entry.path.lastIndexOf('.')).toLowerCase();
    files.push({ id, name: '', mime: IMAGE_TYPES[ext] ?? OCTET_STREAM, size: entry.size });
  }
  for (const [id, entry] of images.sealed) {
    const lock = sealedLocks.get(id);
    if (images.plain.has(id) || lock === undefined || !tree.keyring.isOpen(lock)) continue;
    const name = parseImageName(entry.path.slice(entry.path.lastIndexOf('/') + 1));
    files.push({ id, name: '', mime: name?.mime ?? OCTET_STREAM, size: entry.size });
  }
  return {
    format: 'kavrak-yedek',
    version: 1,
    app: backend.options.appName,
    exportedAt: new Date().toISOString(),
    user: { email: '' },
    notebooks: view.notebooks,
    sections: view.sections.map(({ id, notebookId, parentId, name, color, position }) => ({ id, notebookId, parentId, name, color, position })),
    pages,
    files,
    lockedSections: tree.closedSections(),
  };
}
