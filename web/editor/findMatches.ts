import type { Node as ProseMirrorNode } from '@tiptap/pm/model';
import { foldForFind } from './foldForFind';

/** One hit of the in-page find, as document positions. */
export interface FindMatch {
  from: number;
  to: number;
}

/** Most hits the find collects and shows. */
export const FIND_LIMIT = 2000;

/** What stands for an inline node that is not text, once per position it takes. */
const OBJECT = '\uFFFC';

// Blocks an edit did not touch stay the same objects: their texts are made once.
const rawTexts = new WeakMap<ProseMirrorNode, string>();
const foldedTexts = new WeakMap<ProseMirrorNode, string>();

/**
 * A textblock's searchable text: its text nodes' text, and U+FFFC for each position of any other
 * inline node (image, hard break), so offsets map one to one onto positions inside the block.
 */
export function blockFindText(block: ProseMirrorNode): string {
  let text = rawTexts.get(block);
  if (text === undefined) {
    text = '';
    block.forEach((child) => {
      text += child.isText ? (child.text ?? '') : OBJECT.repeat(child.nodeSize);
    });
    rawTexts.set(block, text);
  }
  return text;
}

function foldedFindText(block: ProseMirrorNode): string {
  let text = foldedTexts.get(block);
  if (text === undefined) {
    text = foldForFind(blockFindText(block));
    foldedTexts.set(block, text);
  }
  return text;
}

/**
 * The non-overlapping hits of `query` in `doc`, block by block in document order, never spanning
 * two blocks, at most `limit` of them. Without `exact` query and text are compared folded.
 */
export function findMatches(doc: ProseMirrorNode, query: string, exact: boolean, limit: number = FIND_LIMIT): FindMatch[] {
  const matches: FindMatch[] = [];
  if (query === '' || limit <= 0) return matches;
  const needle = exact ? query : foldForFind(query);
  doc.descendants((node, pos) => {
    if (matches.length >= limit) return false;
    if (!node.isTextblock) return true;
    const text = exact ? blockFindText(node) : foldedFindText(node);
    for (let at = text.indexOf(needle); at !== -1 && matches.length < limit; at = text.indexOf(needle, at + needle.length)) {
      const from = pos + 1 + at;
      matches.push({ from, to: from + needle.length });
    }
    return false;
  });
  return matches;
}
