import * as Y from 'yjs';
import type { FolderStorage } from './FolderStorage';
import { deviceFilePath, DOC_SUFFIX, TREE_DIR } from './folderLayout';
import { decodeFrame, encodeFrame, frameLock } from './frame';
import type { NotesTree } from './NotesTree';
import { sameBytes } from './sameBytes';

/** What scrubbing the tree files needs. */
export interface ScrubHost {
  readonly storage: FolderStorage;
  readonly tree: NotesTree;
  device(): string;
}

/**
 * After a title was sealed, no tree file may keep its plain copy: every device's tree file is
 * rewritten from the merged tree (other devices' files in their own names), then the own file.
 * Rewriting another device's file is safe because the merged tree already holds all it held.
 */
export async function scrubTreeFiles(host: ScrubHost): Promise<void> {
  const { storage, tree } = host;
  const entries = await storage.list(TREE_DIR);
  await tree.file.merge(entries);
  const own = deviceFilePath(TREE_DIR, host.device());
  for (const entry of entries) {
    const name = entry.path.slice(TREE_DIR.length + 1);
    if (entry.path === own || !name.endsWith(DOC_SUFFIX) || name.includes('/')) continue;
    const bytes = await storage.read(entry.path);
    const frame = bytes && decodeFrame(bytes);
    if (!bytes || !frame || frameLock(bytes) !== null) continue;
    // What is written over the file must hold all it holds, even if it changed since the listing.
    try {
      Y.applyUpdate(tree.doc, frame.data);
    } catch {
      continue;
    }
    const state = tree.file.state();
    const current = await storage.read(entry.path);
    if (!current || !sameBytes(current, bytes)) continue;
    await storage.write(entry.path, encodeFrame({ cihaz: name.slice(0, -DOC_SUFFIX.length), zaman: Date.now() }, state));
  }
  tree.file.touch();
  await tree.save();
}
