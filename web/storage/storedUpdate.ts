import * as Y from 'yjs';
import { readsWhole } from './updateShape';

/**
 * Applies an update read from a file or a backup to `doc`, only once the whole update is known to
 * read. Yjs integrates an update's inserted content before it reads the update's delete set, so
 * a cut-off update that fails there has already put its text into the document: checking that
 * every part of it reads first keeps such a file from being half applied. Answers whether it was
 * applied; a document is left as it was when the update does not read.
 */
export function applyStoredUpdate(doc: Y.Doc, update: Uint8Array, origin?: unknown): boolean {
  if (!readsWhole(update)) return false;
  try {
    Y.applyUpdate(doc, update, origin);
  } catch {
    return false;
  }
  return true;
}
