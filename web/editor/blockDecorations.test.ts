import type { JSONContent } from '@tiptap/core';
import type { Node as ProseMirrorNode } from '@tiptap/pm/model';
import { Transform } from '@tiptap/pm/transform';
import { Decoration, DecorationSet } from '@tiptap/pm/view';
import { describe, expect, test } from 'vitest';
import { BlockDecorations } from './blockDecorations';
import { docOf, paragraph } from './testing/pageEditorHarness';
import { pageNode } from './testing/pageSchema';

const item = (...blocks: JSONContent[]): JSONContent => ({ type: 'listItem', content: blocks });

// Top-level blocks, a list whose first item holds a nested list, and a quote of two paragraphs.
const doc = pageNode(
  docOf(
    paragraph('bir'),
    { type: 'bulletList', content: [item(paragraph('a'), { type: 'bulletList', content: [item(paragraph('iç'))] }), item(paragraph('b'))] },
    { type: 'blockquote', content: [paragraph('alıntı'), paragraph('iki')] },
    paragraph('son'),
  ),
);

/** A node decoration on every node of `doc` (top-level blocks, list items, nested paragraphs), each with its own attribute. */
function everyNode(node: ProseMirrorNode): Decoration[] {
  const decorations: Decoration[] = [];
  node.descendants((child, pos) => {
    if (!child.isInline) decorations.push(Decoration.node(pos, pos + child.nodeSize, { 'data-at': String(pos) }));
  });
  return decorations;
}

/** Each decoration as "from-to", by position (a plain set lists its own level first). */
const spans = (list: readonly Decoration[]) => [...list].sort((a, b) => a.from - b.from || a.to - b.to).map((d) => `${d.from}-${d.to}`);

/** What the view reads from `source` for `node` at every level: the decorations on its children, then each child's own answer. */
function asDrawn(source: unknown, node: ProseMirrorNode): unknown[] {
  const view = source as { locals(node: ProseMirrorNode): Decoration[]; forChild(offset: number, child: ProseMirrorNode): unknown };
  const drawn: unknown[] = [spans(view.locals(node))];
  node.forEach((child, offset) => {
    if (!child.isLeaf) drawn.push([offset, asDrawn(view.forChild(offset, child), child)]);
  });
  return drawn;
}

describe('block decorations', () => {
  test('the view reads from the split sets what it reads from one plain set of the same decorations', () => {
    const kept = BlockDecorations.create(doc, everyNode(doc));
    const plain = DecorationSet.create(doc, everyNode(doc));
    expect(kept.blocks.find().map((d) => d.from)).toEqual([0, 5, 25, 40]);
    expect(asDrawn(kept.source, doc)).toEqual(asDrawn(plain, doc));
    expect(spans(kept.source.find())).toEqual(spans(plain.find()));
    expect(asDrawn(kept.source, doc)[0]).toEqual(['0-5', '5-25', '25-40', '40-45']);
    expect(spans(kept.find(6, 12))).toEqual(spans(plain.find(6, 12)));
  });

  test('mapping, removing and adding keep both parts, and compare by their decorations', () => {
    const kept = BlockDecorations.create(doc, everyNode(doc));
    // Two letters typed in the nested item, then one decoration of each part removed and made anew.
    const typed = new Transform(doc).insert(14, doc.type.schema.text('xy'));
    const mapped = kept.map(typed.mapping, typed.doc);
    const [top, nested] = [mapped.find(0, 0)[0], mapped.find(12, 12).find((d) => d.from === 12)!];
    const again = mapped.remove([top, nested]).add(typed.doc, [top, nested]);
    const expected = DecorationSet.create(doc, everyNode(doc)).map(typed.mapping, typed.doc);
    for (const set of [mapped, again]) {
      expect(spans(set.find())).toEqual(spans(expected.find()));
      expect(asDrawn(set.source, typed.doc)).toEqual(asDrawn(expected, typed.doc));
    }
    const equal = (a: DecorationSet, b: DecorationSet) => (a as unknown as { eq(other: DecorationSet): boolean }).eq(b);
    expect(equal(again.source, mapped.source)).toBe(true);
    expect(equal(mapped.remove([nested]).source, mapped.source)).toBe(false);
    expect(equal(mapped.remove([top]).source, mapped.source)).toBe(false);
    expect(equal(kept.source, expected)).toBe(false);
  });

  test('a node lifted out of its parent takes its decoration to the top level, where the view finds it', () => {
    const kept = BlockDecorations.create(doc, everyNode(doc));
    // The quote's wrapper taken away: its two paragraphs become top-level blocks.
    const lifted = new Transform(doc).lift(doc.resolve(27).blockRange(doc.resolve(37))!, 0);
    const mapped = kept.map(lifted.mapping, lifted.doc);
    const expected = DecorationSet.create(doc, everyNode(doc)).map(lifted.mapping, lifted.doc);
    expect(spans(mapped.blocks.find())).toEqual(['0-5', '5-25', '25-33', '33-38', '38-43']);
    expect(spans(mapped.find())).toEqual(spans(expected.find()));
    expect(asDrawn(mapped.source, lifted.doc)).toEqual(asDrawn(expected, lifted.doc));
  });

  test('without decorations on top-level blocks the view gets the inner set itself', () => {
    const inner = everyNode(doc).filter((d) => doc.resolve(d.from).depth > 0);
    const kept = BlockDecorations.create(doc, inner);
    expect(kept.blocks).toBe(DecorationSet.empty);
    expect(kept.source).toBe(kept.inner);
  });
});
