// Made-up notes for the storage benchmarks: ids of a kind and pages of about 2 KB of text.
import * as Y from 'yjs';

/** The `i`th id of a kind (1 notebooks, 2 sections, 3 pages, 5 images): valid UUIDs that sort by `i`. */
export function benchId(kind: number, i: number): string {
  return `0000000${kind}-0000-4000-8000-${i.toString(16).padStart(12, '0')}`;
}

/** A page document of 8 paragraphs of 30 words from `words`, varied by `i`. */
export function textPage(i: number, words: readonly string[]): Y.Doc {
  const doc = new Y.Doc();
  const content = doc.getXmlFragment('default');
  for (let p = 0; p < 8; p++) {
    const paragraph = new Y.XmlElement('paragraph');
    content.push([paragraph]);
    paragraph.insert(0, [new Y.XmlText(Array.from({ length: 30 }, (_, w) => words[(i + p + w) % words.length]).join(' '))]);
  }
  return doc;
}
