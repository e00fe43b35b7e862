import type { EditorOptions } from '@tiptap/core';
import type * as Y from 'yjs';
import { pageEditorExtensions, type PageEditorHooks } from './pageEditorExtensions';

/** Attributes of the editable element of a page editor. */
export const PAGE_EDITOR_ATTRIBUTES: Readonly<Record<string, string>> = { 'aria-label': 'Sayfa içeriği', spellcheck: 'false' };

/**
 * Options for a page editor over the page's Yjs `document` (for `new Editor(...)` or a React
 * editor hook): the page extensions and the view's accessible label, spell checking off.
 */
export function pageEditorOptions(document: Y.Doc, hooks: PageEditorHooks): Partial<EditorOptions> {
  return {
    extensions: pageEditorExtensions(document, hooks),
    // Its only use is a "delete" event nobody here listens to; it costs every keystroke a task of
    // its own, replaying the edit's steps over the document before it, that can hold up the next key.
    enableCoreExtensions: { delete: false },
    editorProps: { attributes: { ...PAGE_EDITOR_ATTRIBUTES } },
  };
}
