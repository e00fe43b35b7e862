import type { Transaction } from '@tiptap/pm/state';
import { ySyncPluginKey } from '@tiptap/y-tiptap';

/**
 * True for a transaction the Yjs binding made from a document change that came from outside this
 * editor (another device's merge, a restored version): it is not the user's own edit. Undo and
 * redo also arrive through the binding but are the user's own doing, so they count as edits.
 */
export function isRemoteChange(transaction: Transaction): boolean {
  const meta = transaction.getMeta(ySyncPluginKey) as { isChangeOrigin?: boolean; isUndoRedoOperation?: boolean } | undefined;
  return meta?.isChangeOrigin === true && meta.isUndoRedoOperation !== true;
}
