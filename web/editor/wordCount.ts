import type { Node as ProseMirrorNode } from '@tiptap/pm/model';

/**
 * The number of white-space separated words of `doc`'s text, where the end of every block (and
 * every inline node that is not text, such as a hard break) also ends a word. An empty page counts 0.
 */
export function wordCount(doc: ProseMirrorNode): number {
  const text = doc.textBetween(0, doc.content.size, ' ', ' ');
  return text.match(/\S+/g)?.length ?? 0;
}
