import * as Y from 'yjs';
import { decodeFrame, frameLock } from './frame';
import type { NotesTree } from './NotesTree';
import { applyStoredUpdate } from './storedUpdate';

/** Whether some record of `map` holds a non-empty plain `field` where the merged tree keeps it sealed. */
function holdsPlain(map: Y.Map<unknown>, field: string, sealedIn: (id: string) => string): boolean {
  for (const [id, record] of map) {
    if (!(record instanceof Y.Map)) continue;
    const plain = record.get(field);
    if (typeof plain === 'string' && plain !== '' && sealedIn(id) !== '') return true;
  }
  return false;
}

/**
 * Whether a tree file still holds in plain a page title or sub-section name that the merged tree
 * keeps sealed: the rewrite of the tree files that follows sealing was cut short, or the file was
 * written by a device that had not merged the sealing yet. False for bytes that do not read.
 */
export function holdsPlainCopies(bytes: Uint8Array, tree: NotesTree): boolean {
  const frame = decodeFrame(bytes);
  if (!frame || frameLock(bytes) !== null) return false;
  const doc = new Y.Doc();
  try {
    if (!applyStoredUpdate(doc, frame.data)) return false;
    const records = tree.records();
    return (
      holdsPlain(doc.getMap('pages'), 'title', (id) => records.page(id)?.titleEnc ?? '') ||
      holdsPlain(doc.getMap('sections'), 'name', (id) => records.section(id)?.nameEnc ?? '')
    );
  } finally {
    doc.destroy();
  }
}
