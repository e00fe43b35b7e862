import type { Node as ProseMirrorNode } from '@tiptap/pm/model';

// Nodes are immutable and an edit keeps every untouched block object, so counts are kept per
// node: counting after a keystroke only reads the blocks it changed.
const counts = new WeakMap<ProseMirrorNode, number>();

function countIn(node: ProseMirrorNode): number {
  const known = counts.get(node);
  if (known !== undefined) return known;
  let count = 0;
  if (node.isTextblock) count = node.textBetween(0, node.content.size, ' ', ' ').match(/\S+/g)?.length ?? 0;
  else node.forEach((child) => (count += countIn(child)));
  counts.set(node, count);
  return count;
}

/**
 * The number of white-space separated words of `doc`'s text, where the end of every block (and
 * every inline node that is not text, such as a hard break) also ends a word. An empty page counts 0.
 */
export function wordCount(doc: ProseMirrorNode): number {
  return countIn(doc);
}
