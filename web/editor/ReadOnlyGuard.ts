import { Extension } from '@tiptap/core';
import { Plugin, PluginKey, type Transaction } from '@tiptap/pm/state';
import { ySyncPluginKey } from '@tiptap/y-tiptap';

/** Whether the Yjs binding made the transaction from a change the page document already holds. */
function mirrorsDocument(transaction: Transaction): boolean {
  const meta = transaction.getMeta(ySyncPluginKey) as { isChangeOrigin?: boolean } | undefined;
  return meta?.isChangeOrigin === true;
}

/**
 * While the editor is not editable, refuses every change to its content that does not come from
 * the page document: a read-only page takes no edits from commands either (toolbar, find and
 * replace, dialogs), not only from the keyboard. Changes that mirror the document (merges, undo)
 * always pass, or the view would stop showing what the document holds.
 */
export const ReadOnlyGuard = Extension.create({
  name: 'readOnlyGuard',

  addProseMirrorPlugins() {
    const editor = this.editor;
    return [
      new Plugin({
        key: new PluginKey('readOnlyGuard'),
        filterTransaction: (transaction) => !transaction.docChanged || editor.isEditable || mirrorsDocument(transaction),
      }),
    ];
  },
});
