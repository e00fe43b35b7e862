import type { Editor } from '@tiptap/core';
import { Selection } from '@tiptap/pm/state';
import { findImageIn } from './findImageBySrc';
import type { ImageAttrs } from './insertImageAt';

/**
 * Finds the first image whose `src` is `src`. With `attrs` its attributes become the old ones
 * overlaid with `attrs` and `height` null (the picture changed, only the width is kept) and the
 * cursor goes after it; with null the image is deleted. Focuses the editor. False when no such
 * image is in the page.
 */
export function updateOrRemoveImage(editor: Editor, src: string, attrs: Partial<ImageAttrs> | null): boolean {
  if (editor.isDestroyed) return false;
  return editor
    .chain()
    .command(({ tr }) => {
      const found = findImageIn(tr.doc, src);
      if (!found) return false;
      if (attrs === null) {
        tr.delete(found.pos, found.pos + found.size);
        return true;
      }
      tr.setNodeMarkup(found.pos, undefined, { ...found.attrs, ...attrs, height: null });
      tr.setSelection(Selection.near(tr.doc.resolve(found.pos + found.size), 1));
      return true;
    })
    .focus()
    .run();
}
