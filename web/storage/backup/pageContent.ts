import { yXmlFragmentToProsemirrorJSON } from '@tiptap/y-tiptap';
import * as Y from 'yjs';
import type { MarkdownNode, MarkdownSticky } from '../../editor/pageToMarkdown';
import { base64ToBytes } from '../base64';

/** What the Markdown form of a page needs from its stored document. */
export interface PageContent {
  doc: MarkdownNode | null;
  /** The sticky notes, top to bottom. */
  stickies: MarkdownSticky[];
}

/**
 * The editor's JSON form of the page document in base64 `ydoc` (mark names without the suffix the
 * document binding adds) and its sticky notes ordered by their `y`. A page without content, or
 * content that does not decode, has neither.
 */
export function pageContent(ydoc: string | null): PageContent {
  if (ydoc === null) return { doc: null, stickies: [] };
  const doc = new Y.Doc();
  try {
    Y.applyUpdate(doc, base64ToBytes(ydoc));
    const stickies: { y: number; sticky: MarkdownSticky }[] = [];
    for (const value of doc.getMap('stickies').values()) {
      if (value === null || typeof value !== 'object') continue;
      const sticky = value as MarkdownSticky & { y?: unknown };
      stickies.push({ y: typeof sticky.y === 'number' && Number.isFinite(sticky.y) ? sticky.y : 0, sticky });
    }
    stickies.sort((a, b) => a.y - b.y);
    return {
      doc: yXmlFragmentToProsemirrorJSON(doc.getXmlFragment('default')) as MarkdownNode,
      stickies: stickies.map((entry) => entry.sticky),
    };
  } catch {
    return { doc: null, stickies: [] };
  } finally {
    doc.destroy();
  }
}
