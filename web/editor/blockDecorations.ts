import type { Node as ProseMirrorNode } from '@tiptap/pm/model';
import type { Mapping } from '@tiptap/pm/transform';
import { type Decoration, DecorationSet } from '@tiptap/pm/view';

/** The parts behind each view-facing set made by {@link BlockDecorations.source}. */
const partsOf = new WeakMap<DecorationSet, BlockDecorations>();

/** A set's comparison, which the view uses but the typings leave out. */
const same = (a: DecorationSet, b: DecorationSet) => (a as unknown as { eq(other: DecorationSet): boolean }).eq(b);

/** Whether the node decoration `decoration` is on a top-level block of `doc`. */
function coversTopLevelBlock(doc: ProseMirrorNode, decoration: Decoration): boolean {
  if (decoration.from >= decoration.to || decoration.to > doc.content.size) return false;
  const $from = doc.resolve(decoration.from);
  return $from.depth === 0 && $from.nodeAfter !== null && decoration.from + $from.nodeAfter.nodeSize === decoration.to;
}

function split(doc: ProseMirrorNode, decorations: readonly Decoration[]): [Decoration[], Decoration[]] {
  const blocks: Decoration[] = [];
  const inner: Decoration[] = [];
  for (const decoration of decorations) (coversTopLevelBlock(doc, decoration) ? blocks : inner).push(decoration);
  return [blocks, inner];
}

/**
 * Node decorations of a page, kept as two sets: those on whole top-level blocks and those inside
 * them. The view asks a set, for every top-level block it draws, what lies inside that block, and
 * a plain set answers by reading all of its decorations on top-level blocks: with one on every
 * block, each redraw of a long page costs blocks² steps. Kept apart, the set of top-level ones
 * holds nothing inside any block, so the set shown to the view answers from the inner set alone.
 * Holds node decorations only. Persistent, as a decoration set is: changes answer a new value.
 */
export class BlockDecorations {
  private shown: DecorationSet | null = null;

  private constructor(
    readonly blocks: DecorationSet,
    readonly inner: DecorationSet,
  ) {}

  static create(doc: ProseMirrorNode, decorations: readonly Decoration[]): BlockDecorations {
    const [blocks, inner] = split(doc, decorations);
    return new BlockDecorations(DecorationSet.create(doc, blocks), DecorationSet.create(doc, inner));
  }

  map(mapping: Mapping, doc: ProseMirrorNode): BlockDecorations {
    const blocks = this.blocks.map(mapping, doc);
    const inner = this.inner.map(mapping, doc);
    // A node that a change lifted out of its parent (out of a list, say) takes its decoration to
    // the top level with it: such a node lies between the wrapper's tokens the change removed.
    const lifted = new Set<Decoration>();
    mapping.maps.forEach((map, i) => {
      const after = mapping.slice(i + 1);
      map.forEach((_oldStart, _oldEnd, start, end) => {
        for (const decoration of inner.find(after.map(start, -1), after.map(end, 1))) if (coversTopLevelBlock(doc, decoration)) lifted.add(decoration);
      });
    });
    if (lifted.size === 0) return this.with(blocks, inner);
    return this.with(blocks.add(doc, [...lifted]), inner.remove([...lifted]));
  }

  add(doc: ProseMirrorNode, decorations: readonly Decoration[]): BlockDecorations {
    const [blocks, inner] = split(doc, decorations);
    return this.with(this.blocks.add(doc, blocks), this.inner.add(doc, inner));
  }

  remove(decorations: readonly Decoration[]): BlockDecorations {
    // A set's removal consumes the array it is given.
    return this.with(this.blocks.remove([...decorations]), this.inner.remove([...decorations]));
  }

  /** The decorations touching `from`–`to` (all when omitted) whose spec passes `predicate`, by position. */
  find(from?: number, to?: number, predicate?: (spec: unknown) => boolean): Decoration[] {
    return [...this.blocks.find(from, to, predicate), ...this.inner.find(from, to, predicate)].sort((a, b) => a.from - b.from || a.to - b.to);
  }

  /**
   * The set to hand the view. It is the set of top-level decorations, whose own answer for a
   * block would find nothing after reading them all, answering what lies inside a block from
   * the inner set instead; it compares, maps and lists both parts.
   */
  get source(): DecorationSet {
    if (this.shown) return this.shown;
    if (this.blocks === DecorationSet.empty) return (this.shown = this.inner);
    const { blocks, inner } = this;
    const shown = Object.create(blocks) as DecorationSet;
    Object.assign(shown, {
      forChild: (offset: number, child: ProseMirrorNode) => inner.forChild(offset, child),
      map: (mapping: Mapping, doc: ProseMirrorNode) => this.map(mapping, doc).source,
      find: (from?: number, to?: number, predicate?: (spec: unknown) => boolean) => this.find(from, to, predicate),
      forEachSet: (f: (set: DecorationSet) => void) => (f(blocks), f(inner)),
      eq: (other: unknown) => {
        const parts = partsOf.get(other as DecorationSet);
        return other === shown || (parts !== undefined && same(blocks, parts.blocks) && same(inner, parts.inner));
      },
    });
    partsOf.set(shown, this);
    return (this.shown = shown);
  }

  private with(blocks: DecorationSet, inner: DecorationSet): BlockDecorations {
    return blocks === this.blocks && inner === this.inner ? this : new BlockDecorations(blocks, inner);
  }
}
