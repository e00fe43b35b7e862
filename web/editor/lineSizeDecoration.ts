import type { Node as ProseMirrorNode } from '@tiptap/pm/model';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import { Decoration, DecorationSet } from '@tiptap/pm/view';
import { validFontSize } from './fontFamilies';

/** Key of the plugin that gives uniformly sized blocks their size and numbering line height. */
export const lineSizeKey = new PluginKey<DecorationSet>('satirBoyutu');

/**
 * Line height in pixels of the first line of a block whose text is all `size` points: sized text
 * has line height 1.25em + 6.6px, and the paragraph number must sit on that line.
 */
export function numberLineHeight(size: number): number {
  return Math.round(((size * 4) / 3) * 1.25 + 6.6);
}

/** The one `font` size every text node of `block` carries, or null when they differ, some have none, or there is no text. */
export function uniformFontSize(block: ProseMirrorNode): number | null {
  let size: number | null = null;
  let seen = false;
  let uniform = true;
  block.forEach((child) => {
    if (!uniform || !child.isText) return;
    const mark = child.marks.find((candidate) => candidate.type.name === 'font');
    const own = mark ? validFontSize(mark.attrs.size) : null;
    if (!seen) {
      size = own;
      seen = true;
    } else if (own !== size) {
      uniform = false;
    }
  });
  return uniform ? size : null;
}

/** Decorations for every textblock (code blocks excepted) whose text has one size. */
export function lineSizeDecorations(doc: ProseMirrorNode): DecorationSet {
  const decorations: Decoration[] = [];
  doc.descendants((node, pos) => {
    if (!node.isTextblock) return true;
    if (node.type.spec.code) return false;
    const size = uniformFontSize(node);
    if (size !== null) {
      decorations.push(
        Decoration.node(pos, pos + node.nodeSize, {
          'data-size': String(size),
          style: `font-size: ${size}pt; --num-h: ${numberLineHeight(size)}px`,
        }),
      );
    }
    return false;
  });
  return DecorationSet.create(doc, decorations);
}

/** The `satirBoyutu` plugin: the decorations are rebuilt on creation and after every document change. */
export function lineSizePlugin(): Plugin<DecorationSet> {
  return new Plugin<DecorationSet>({
    key: lineSizeKey,
    state: {
      init: (_config, state) => lineSizeDecorations(state.doc),
      apply: (tr, previous) => (tr.docChanged ? lineSizeDecorations(tr.doc) : previous),
    },
    props: {
      decorations: (state) => lineSizeKey.getState(state),
    },
  });
}
