import * as Y from 'yjs';

/**
 * Applies an update read from a file or a backup to `doc`, only once the whole update has been
 * decoded. Yjs integrates an update's inserted content before it reads the update's delete set,
 * so a cut-off update that fails there has already put its text into the document: decoding it
 * completely first keeps such a file from being half applied. Answers whether it was applied;
 * a document is left as it was when the update does not decode.
 */
export function applyStoredUpdate(doc: Y.Doc, update: Uint8Array, origin?: unknown): boolean {
  try {
    Y.decodeUpdate(update);
  } catch {
    return false;
  }
  try {
    Y.applyUpdate(doc, update, origin);
  } catch {
    return false;
  }
  return true;
}
