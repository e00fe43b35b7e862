import type { Editor } from '@tiptap/core';
import type { Node as ProseMirrorNode } from '@tiptap/pm/model';

/** An image found in a page: its position, its node size and its attributes. */
export interface FoundImage {
  pos: number;
  size: number;
  attrs: Record<string, unknown>;
}

/** The first `image` node of `doc` in document order whose `src` equals `src`, or null. */
export function findImageIn(doc: ProseMirrorNode, src: string): FoundImage | null {
  let found: FoundImage | null = null;
  doc.descendants((node, pos) => {
    if (found) return false;
    if (node.type.name === 'image' && node.attrs.src === src) {
      found = { pos, size: node.nodeSize, attrs: { ...node.attrs } };
      return false;
    }
    return true;
  });
  return found;
}

/** The first image of the editor's page whose `src` equals `src`, or null. */
export function findImageBySrc(editor: Editor, src: string): FoundImage | null {
  return findImageIn(editor.state.doc, src);
}
