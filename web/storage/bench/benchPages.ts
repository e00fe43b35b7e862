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

/**
 * A tree document update with one notebook of `sections` sections and the pages `from`…`to` − 1,
 * spread over the sections in turn, titled by `title`, edited a minute apart.
 */
export function benchTreeUpdate(from: number, to: number, sections: number, title: (i: number) => string): Uint8Array {
  const doc = new Y.Doc();
  const at = '2024-06-01T09:00:00.000Z';
  doc.transact(() => {
    doc.getMap('notebooks').set(benchId(1, 0), new Y.Map<unknown>(Object.entries({ name: 'Defter', position: 1, createdAt: at })));
    for (let s = 0; s < sections; s++) {
      const fields = { notebookId: benchId(1, 0), parentId: null, name: `Bölüm ${s}`, color: 'blue', position: s + 1, createdAt: at };
      doc.getMap('sections').set(benchId(2, s), new Y.Map<unknown>(Object.entries(fields)));
    }
    for (let i = from; i < to; i++) {
      const fields = {
        sectionId: benchId(2, i % sections),
        parentId: null,
        title: title(i),
        position: Math.floor(i / sections) + 1,
        stickyCount: 0,
        createdAt: at,
        updatedAt: at,
        contentUpdatedAt: new Date(Date.UTC(2024, 0, 1) + i * 60_000).toISOString(),
      };
      doc.getMap('pages').set(benchId(3, i), new Y.Map<unknown>(Object.entries(fields)));
    }
  });
  return Y.encodeStateAsUpdate(doc);
}
