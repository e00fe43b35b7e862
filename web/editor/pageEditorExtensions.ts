import type { AnyExtension } from '@tiptap/core';
import { Collaboration } from '@tiptap/extension-collaboration';
import { TaskItem, TaskList } from '@tiptap/extension-list';
import { Placeholder } from '@tiptap/extensions';
import { StarterKit } from '@tiptap/starter-kit';
import type * as Y from 'yjs';
import { CaretBlock } from './caretBlock';
import { FontMark } from './FontMark';
import type { EditDrawing } from './imageNodeView';
import { PageHighlight } from './PageHighlight';
import { PageImage } from './PageImage';
import { PageSearch } from './pageSearch';
import { PageTableKit } from './PageTableKit';
import { ParagraphNumbers } from './paragraphNumbers';
import { ReadOnlyGuard } from './ReadOnlyGuard';
import { taskCheckboxLabel } from './taskCheckboxLabel';
import type { ImageUploads } from './uploadImages';

/** The page document's XML fragment that holds the editor content. */
export const CONTENT_FIELD = 'default';

/** Shown in the first paragraph of an empty page. */
export const PLACEHOLDER_TEXT = 'Yazmaya başla…';

/** What the page around an editor provides. */
export interface PageEditorHooks {
  /** Opens a drawing that was double-clicked in the page. */
  onEditDrawing: EditDrawing | null;
  /** Uploads pasted and dropped image files; without it such files get the editor's own handling. */
  uploads?: ImageUploads | null;
}

/**
 * The extensions of a page editor bound to the page's Yjs `document`, in their fixed order. The
 * node and mark types they define, with their attributes and HTML forms, are the stored form of
 * every page: other devices, backups, history and search read them. Undo and redo come from the
 * Yjs binding, so only this editor's own changes are undone.
 */
export function pageEditorExtensions(document: Y.Doc, hooks: PageEditorHooks): AnyExtension[] {
  return [
    StarterKit.configure({
      undoRedo: false,
      heading: { levels: [1, 2, 3] },
      link: { openOnClick: false, autolink: true, defaultProtocol: 'https' },
    }),
    PageHighlight,
    TaskList,
    TaskItem.configure({ nested: true, a11y: { checkboxLabel: taskCheckboxLabel } }),
    PageTableKit,
    FontMark,
    PageImage.configure({ onEditDrawing: hooks.onEditDrawing, uploads: hooks.uploads ?? null }),
    Placeholder.configure({ placeholder: ({ editor }) => (editor.isEmpty ? PLACEHOLDER_TEXT : '') }),
    PageSearch,
    ParagraphNumbers,
    CaretBlock,
    Collaboration.configure({ document, field: CONTENT_FIELD }),
    ReadOnlyGuard,
  ];
}
