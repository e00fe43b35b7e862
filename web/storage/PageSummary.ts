import * as Y from 'yjs';
import { foldForSearch } from './foldForSearch';

/** One sticky note or text box of a page, as listings and search show it. */
export interface StickySummary {
  id: string;
  kind: 'note' | 'text';
  color: string;
  text: string;
  pinned: boolean;
}

/** What listings, search, the board and snapshots need to know of a page's content. */
export interface PageSummary {
  /** The page's plain text. */
  text: string;
  /** Folded text and sticky texts, one per line, for search. */
  bodySearch: string;
  stickies: StickySummary[];
  /** Number of stickies of kind "note" (text boxes do not count). */
  stickyCount: number;
  /** Lower-cased ids of the images the page shows, each once. */
  images: string[];
}

const STICKY_TEXT_LIMIT = 4000;
const IMAGE_SRC = /^\/api\/files\/([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})$/i;

/** The editor's content fragment of a page document. */
export function pageContent(doc: Y.Doc): Y.XmlFragment {
  return doc.getXmlFragment('default');
}

/** The sticky-notes map of a page document. */
export function pageStickies(doc: Y.Doc): Y.Map<unknown> {
  return doc.getMap('stickies');
}

function collectText(node: Y.XmlFragment | Y.XmlElement, parts: string[]): void {
  for (const child of node.toArray()) {
    if (child instanceof Y.XmlText) {
      for (const op of child.toDelta() as { insert?: unknown }[]) if (typeof op.insert === 'string') parts.push(op.insert);
    } else if (child instanceof Y.XmlElement) {
      if (child.nodeName === 'hardBreak') {
        parts.push('\n');
        continue;
      }
      collectText(child, parts);
      parts.push('\n');
    }
  }
}

/**
 * The page's plain text: text runs in document order, one line feed after every element (a
 * `hardBreak` is just a line feed), spaces and tabs before a line feed dropped, at most one empty
 * line in a row, trimmed.
 */
export function pageText(doc: Y.Doc): string {
  const parts: string[] = [];
  collectText(pageContent(doc), parts);
  return parts
    .join('')
    .replace(/[ \t]+\n/g, '\n')
    .replace(/\n{3,}/g, '\n\n')
    .trim();
}

/** The lower-cased image id of an image source `/api/files/<id>`, or null for any other source. */
export function imageSourceId(src: unknown): string | null {
  const match = typeof src === 'string' ? IMAGE_SRC.exec(src) : null;
  return match ? match[1].toLowerCase() : null;
}

function collectImages(node: Y.XmlFragment | Y.XmlElement, ids: Set<string>): void {
  for (const child of node.toArray()) {
    if (!(child instanceof Y.XmlElement)) continue;
    if (child.nodeName === 'image') {
      const id = imageSourceId(child.getAttribute('src'));
      if (id !== null) ids.add(id);
    }
    collectImages(child, ids);
  }
}

/** Lower-cased ids of the images (`/api/files/<id>`) the page shows, in document order, each once. */
export function pageImages(doc: Y.Doc): string[] {
  const ids = new Set<string>();
  collectImages(pageContent(doc), ids);
  return [...ids];
}

/** The page's stickies: every entry of its `stickies` map whose value is an object, with defaults. */
export function pageStickyList(doc: Y.Doc): StickySummary[] {
  const stickies: StickySummary[] = [];
  pageStickies(doc).forEach((value, id) => {
    if (value === null || typeof value !== 'object' || Array.isArray(value)) return;
    const entry = value as Record<string, unknown>;
    stickies.push({
      id,
      kind: entry.kind === 'text' ? 'text' : 'note',
      color: typeof entry.color === 'string' ? entry.color : 'yellow',
      text: typeof entry.text === 'string' ? entry.text.slice(0, STICKY_TEXT_LIMIT) : '',
      pinned: entry.pinned === true,
    });
  });
  return stickies;
}

/** Number of sticky notes (not text boxes) on the page. */
export function countStickyNotes(stickies: StickySummary[]): number {
  return stickies.filter((sticky) => sticky.kind === 'note').length;
}

/** Summarises a page document. */
export function summarizePage(doc: Y.Doc): PageSummary {
  const text = pageText(doc);
  const stickies = pageStickyList(doc);
  return {
    text,
    // Sticky texts are folded with the body: search compares folded texts only.
    bodySearch: foldForSearch([text, ...stickies.map((sticky) => sticky.text)].join('\n')),
    stickies,
    stickyCount: countStickyNotes(stickies),
    images: pageImages(doc),
  };
}
