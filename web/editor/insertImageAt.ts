import type { Editor } from '@tiptap/core';
import type { Node as ProseMirrorNode } from '@tiptap/pm/model';
import { Selection, type Transaction } from '@tiptap/pm/state';

/** Attributes given to a new image; `src` is required, the rest default to null. */
export interface ImageAttrs {
  src: string;
  alt?: string | null;
  title?: string | null;
  width?: number | null;
  height?: number | null;
  drawing?: boolean | null;
}

/** Where the image node that a replace at `from` put into `tr` lies, found between the step's mapped edges. */
function insertedImage(tr: Transaction, from: number, image: ProseMirrorNode): { pos: number; node: ProseMirrorNode } | null {
  const start = tr.mapping.map(from, -1);
  const end = tr.mapping.map(from, 1);
  let found: { pos: number; node: ProseMirrorNode } | null = null;
  tr.doc.nodesBetween(start, end, (node, pos) => {
    if (found) return false;
    if (node.type === image.type && node.attrs.src === image.attrs.src) found = { pos, node };
    return !found;
  });
  return found;
}

/**
 * Inserts an `image` node with `attrs` at `position`, or, without one, at the end of a non-empty
 * selection, else at the cursor (a position inside a paragraph splits it). When the image ends
 * the document an empty paragraph is added after it. The cursor goes just after the image, the
 * editor is focused and scrolled to it, all in one command chain. False when the image cannot be
 * placed or the editor is gone.
 */
export function insertImageAt(editor: Editor, attrs: ImageAttrs, position?: number): boolean {
  if (editor.isDestroyed) return false;
  return editor
    .chain()
    .command(({ tr }) => {
      const type = tr.doc.type.schema.nodes.image;
      if (!type) return false;
      const at = position ?? (tr.selection.empty ? tr.selection.from : tr.selection.to);
      if (at < 0 || at > tr.doc.content.size) return false;
      const image = type.create(attrs);
      tr.replaceRangeWith(at, at, image);
      const placed = insertedImage(tr, at, image);
      if (!placed) return false;
      const after = placed.pos + placed.node.nodeSize;
      const $after = tr.doc.resolve(after);
      const topLevel = $after.depth === 0 ? $after.index(0) - 1 : $after.index(0);
      const paragraph = tr.doc.type.schema.nodes.paragraph;
      // The paragraph goes at the very end, so `after` stays where it is.
      if (topLevel === tr.doc.childCount - 1 && paragraph) tr.insert(tr.doc.content.size, paragraph.create());
      tr.setSelection(Selection.near(tr.doc.resolve(after), 1));
      return true;
    })
    .focus()
    .scrollIntoView()
    .run();
}
