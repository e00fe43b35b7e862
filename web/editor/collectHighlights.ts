import type { Editor } from '@tiptap/core';
import type { Node as ProseMirrorNode } from '@tiptap/pm/model';
import { highlightColorOf } from './highlightPalette';

/** One highlighted stretch of a page. */
export interface HighlightEntry {
  from: number;
  to: number;
  color: string;
  text: string;
}

/**
 * The highlighted text of `doc` in document order. A run that starts exactly where the previous
 * entry ends and has its colour extends that entry, so text split by other marks stays one entry.
 */
export function highlightsIn(doc: ProseMirrorNode): HighlightEntry[] {
  const entries: HighlightEntry[] = [];
  doc.descendants((node, pos) => {
    if (!node.isText) return true;
    const mark = node.marks.find((candidate) => candidate.type.name === 'highlight');
    if (!mark) return false;
    const color = highlightColorOf(mark.attrs);
    const text = node.text ?? '';
    const last = entries[entries.length - 1];
    if (last && last.to === pos && last.color === color) {
      last.to = pos + node.nodeSize;
      last.text += text;
    } else {
      entries.push({ from: pos, to: pos + node.nodeSize, color, text });
    }
    return false;
  });
  return entries;
}

/** The highlights of the editor's page (see {@link highlightsIn}). */
export function collectHighlights(editor: Editor): HighlightEntry[] {
  return highlightsIn(editor.state.doc);
}
