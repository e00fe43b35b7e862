import { Extension } from '@tiptap/core';
import type { Node as ProseMirrorNode } from '@tiptap/pm/model';
import { Plugin, PluginKey, type EditorState } from '@tiptap/pm/state';
import { Decoration, DecorationSet } from '@tiptap/pm/view';

/** The class of the top-level blocks that hold the selection's ends. */
export const CARET_BLOCK_CLASS = 'caret-block';

/** Key of the plugin that marks the blocks holding the selection's ends. */
export const caretBlockKey = new PluginKey<DecorationSet>('imlecBlogu');

function topLevelBlockAt(doc: ProseMirrorNode, pos: number): { from: number; to: number } | null {
  const $pos = doc.resolve(pos);
  if ($pos.depth === 0) return null;
  return { from: $pos.before(1), to: $pos.after(1) };
}

/** Marks the top-level blocks of the selection's anchor and head. */
export function caretBlockDecorations(state: EditorState): DecorationSet {
  const { anchor, head } = state.selection;
  const blocks = [topLevelBlockAt(state.doc, anchor), topLevelBlockAt(state.doc, head)].filter((b) => b !== null);
  const unique = blocks.filter((b, i) => blocks.findIndex((other) => other.from === b.from) === i);
  return DecorationSet.create(
    state.doc,
    unique.map((b) => Decoration.node(b.from, b.to, { class: CARET_BLOCK_CLASS })),
  );
}

/**
 * The `imlecBlogu` plugin. Blocks out of sight skip layout, and the webview does not place a
 * selection inside a block it has not laid out (typing there lands at the block's start): the
 * blocks holding the selection's ends are marked so that they are always laid out. The set is
 * kept while the selection stays in the same blocks, so typing does not change it.
 */
export function caretBlockPlugin(): Plugin<DecorationSet> {
  return new Plugin<DecorationSet>({
    key: caretBlockKey,
    state: {
      init: (_config, state) => caretBlockDecorations(state),
      apply: (tr, previous, _old, state) => {
        if (!tr.docChanged && !tr.selectionSet) return previous;
        const mapped = previous.map(tr.mapping, state.doc);
        const next = caretBlockDecorations(state);
        const same = (a: Decoration[], b: Decoration[]) => a.length === b.length && a.every((d, i) => d.from === b[i].from && d.to === b[i].to);
        return same(mapped.find(), next.find()) ? mapped : next;
      },
    },
    props: {
      decorations: (state) => caretBlockKey.getState(state),
    },
  });
}

/** `caretBlock`: the editor extension that keeps the blocks holding the selection laid out. */
export const CaretBlock = Extension.create({
  name: 'caretBlock',
  addProseMirrorPlugins() {
    return [caretBlockPlugin()];
  },
});
