import { Extension } from '@tiptap/core';
import type { Node as ProseMirrorNode } from '@tiptap/pm/model';
import { Plugin, PluginKey, type Transaction } from '@tiptap/pm/state';
import { Decoration } from '@tiptap/pm/view';
import { BlockDecorations } from './blockDecorations';
import { changedRanges } from './changedRanges';

/** The attribute that carries a block's paragraph number; the page's style shows it in the gutter. */
export const NUMBER_ATTRIBUTE = 'data-n';

/** The numbering of a page: its decorations and, per top-level block, how many numbers it takes (0 for none). */
interface Numbering {
  decorations: BlockDecorations;
  shape: number[];
}

/** Key of the plugin that numbers the page's paragraphs. */
export const paragraphNumbersKey = new PluginKey<Numbering>('paragrafNumarasi');

function isList(node: ProseMirrorNode): boolean {
  return node.type.isInGroup('list');
}

/** How many numbers a top-level block takes: one per item of a list, else one. */
function numbersOf(block: ProseMirrorNode): number {
  return isList(block) ? block.childCount : 1;
}

function shapeOf(doc: ProseMirrorNode): number[] {
  const shape: number[] = [];
  doc.forEach((block) => shape.push(numbersOf(block)));
  return shape;
}

function sameShape(a: number[], b: number[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/** The decorations of one top-level block at `pos` whose first number is `first`. */
function blockDecorations(block: ProseMirrorNode, pos: number, first: number, into: Decoration[]): void {
  if (!isList(block)) {
    into.push(Decoration.node(pos, pos + block.nodeSize, { [NUMBER_ATTRIBUTE]: String(first) }));
    return;
  }
  let n = first;
  block.forEach((item, offset) => {
    const start = pos + 1 + offset;
    into.push(Decoration.node(start, start + item.nodeSize, { [NUMBER_ATTRIBUTE]: String(n++) }));
  });
}

/**
 * Paragraph numbers of `doc`: every top-level block and every item of a top-level list, from 1,
 * as a `data-n` attribute on its element.
 */
export function paragraphNumberDecorations(doc: ProseMirrorNode): BlockDecorations {
  const decorations: Decoration[] = [];
  let n = 1;
  doc.forEach((block, pos) => {
    blockDecorations(block, pos, n, decorations);
    n += numbersOf(block);
  });
  return BlockDecorations.create(doc, decorations);
}

/**
 * The numbering after `tr`. Typing inside blocks leaves every number as it was: the decorations
 * are then only mapped, without reading the page. Otherwise, while the page keeps its blocks and
 * each list its item count, the blocks the transaction wrote get theirs anew (a replaced block
 * loses its mapped decoration); only when blocks are added, removed or turn into or out of lists,
 * or a list's item count changes, is the page numbered again from the start.
 */
function nextNumbering(previous: Numbering, tr: Transaction): Numbering {
  if (!tr.docChanged) return previous;
  const doc = tr.doc;
  if (writesWithinTextblocks(tr)) return { decorations: previous.decorations.map(tr.mapping, doc), shape: previous.shape };
  const shape = shapeOf(doc);
  if (!sameShape(shape, previous.shape)) return { decorations: paragraphNumberDecorations(doc), shape };
  const ranges = changedRanges(tr);
  let decorations = previous.decorations.map(tr.mapping, doc);
  const stale: Decoration[] = [];
  const fresh: Decoration[] = [];
  let n = 1;
  doc.forEach((block, pos, index) => {
    const end = pos + block.nodeSize;
    if (ranges.some(([from, to]) => from <= end && to >= pos)) {
      // Neighbours that only touch the block keep theirs.
      stale.push(...decorations.find(pos, end).filter((d) => d.from >= pos && d.to <= end));
      blockDecorations(block, pos, n, fresh);
    }
    n += shape[index];
  });
  if (stale.length > 0) decorations = decorations.remove(stale);
  if (fresh.length > 0) decorations = decorations.add(doc, fresh);
  return { decorations, shape };
}

/**
 * Whether every step of `tr` replaced only content within one textblock, both in the document it
 * applied to and in the one it made: such steps add, remove and join no block and no list item.
 * Steps that replace nothing (marks, attributes) change no block either.
 */
function writesWithinTextblocks(tr: Transaction): boolean {
  return tr.steps.every((_step, i) => {
    const before = tr.docs[i];
    const after = i + 1 < tr.docs.length ? tr.docs[i + 1] : tr.doc;
    let within = true;
    tr.mapping.maps[i].forEach((oldStart, oldEnd, newStart, newEnd) => {
      within &&= insideOneTextblock(before, oldStart, oldEnd) && insideOneTextblock(after, newStart, newEnd);
    });
    return within;
  });
}

/** Whether `from`–`to` lies within the content of a single textblock. */
function insideOneTextblock(doc: ProseMirrorNode, from: number, to: number): boolean {
  const start = doc.resolve(from);
  return start.parent.isTextblock && to <= start.end();
}

/** The `paragrafNumarasi` plugin: paragraph numbers kept as node decorations, renumbered only where needed. */
export function paragraphNumbersPlugin(): Plugin<Numbering> {
  return new Plugin<Numbering>({
    key: paragraphNumbersKey,
    state: {
      init: (_config, state) => ({ decorations: paragraphNumberDecorations(state.doc), shape: shapeOf(state.doc) }),
      apply: (tr, previous) => nextNumbering(previous, tr),
    },
    props: {
      decorations: (state) => paragraphNumbersKey.getState(state)?.decorations.source,
    },
  });
}

/** `paragraphNumbers`: the editor extension that numbers the page's paragraphs for the gutter. */
export const ParagraphNumbers = Extension.create({
  name: 'paragraphNumbers',
  addProseMirrorPlugins() {
    return [paragraphNumbersPlugin()];
  },
});
