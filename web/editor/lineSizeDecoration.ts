import type { Node as ProseMirrorNode } from '@tiptap/pm/model';
import { Plugin, PluginKey, type Transaction } from '@tiptap/pm/state';
import { Decoration } from '@tiptap/pm/view';
import { BlockDecorations } from './blockDecorations';
import { changedRanges } from './changedRanges';
import { validFontSize } from './fontFamilies';

/** Key of the plugin that gives uniformly sized blocks their size and numbering line height. */
export const lineSizeKey = new PluginKey<BlockDecorations>('satirBoyutu');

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

/** The decoration of `block` at `pos` when its text has one size (code blocks never have one), else null. */
function blockDecoration(block: ProseMirrorNode, pos: number): Decoration | null {
  if (block.type.spec.code) return null;
  const size = uniformFontSize(block);
  if (size === null) return null;
  return Decoration.node(pos, pos + block.nodeSize, {
    'data-size': String(size),
    style: `font-size: ${size}pt; --num-h: ${numberLineHeight(size)}px`,
  });
}

/** Decorations for every textblock (code blocks excepted) whose text has one size. */
export function lineSizeDecorations(doc: ProseMirrorNode): BlockDecorations {
  const decorations: Decoration[] = [];
  doc.descendants((node, pos) => {
    if (!node.isTextblock) return true;
    const decoration = blockDecoration(node, pos);
    if (decoration) decorations.push(decoration);
    return false;
  });
  return BlockDecorations.create(doc, decorations);
}

/**
 * The decorations after `tr`: the earlier ones mapped through it, and those of the textblocks
 * that the transaction wrote in made anew (a split or joined block reaches into the range written). A keystroke thus reads one block, not the
 * whole page.
 */
function nextDecorations(previous: BlockDecorations, tr: Transaction): BlockDecorations {
  if (!tr.docChanged) return previous;
  const doc = tr.doc;
  let decorations = previous.map(tr.mapping, doc);
  const stale: Decoration[] = [];
  const fresh: Decoration[] = [];
  const seen = new Set<number>();
  for (const [from, to] of changedRanges(tr)) {
    // The same blocks as the walk below: those reaching into the range, not those that only touch it.
    stale.push(...decorations.find(from, to).filter((d) => d.to > from && d.from < to));
    doc.nodesBetween(from, to, (node, pos) => {
      if (!node.isTextblock) return true;
      if (!seen.has(pos)) {
        seen.add(pos);
        const decoration = blockDecoration(node, pos);
        if (decoration) fresh.push(decoration);
      }
      return false;
    });
  }
  if (stale.length > 0) decorations = decorations.remove(stale);
  return fresh.length > 0 ? decorations.add(doc, fresh) : decorations;
}

/** The `satirBoyutu` plugin: the decorations are made on creation and kept up to date with every document change. */
export function lineSizePlugin(): Plugin<BlockDecorations> {
  return new Plugin<BlockDecorations>({
    key: lineSizeKey,
    state: {
      init: (_config, state) => lineSizeDecorations(state.doc),
      apply: (tr, previous) => nextDecorations(previous, tr),
    },
    props: {
      decorations: (state) => lineSizeKey.getState(state)?.source,
    },
  });
}
