// A notes folder of many pages for the program's benchmarks at scale, written straight as the
// files another device would have left (one tree file, one file per page): generating 10,000
// pages through the notes service would take minutes.
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import * as Y from 'yjs';
import { benchId } from '../web/storage/bench/benchPages';
import { MARKER_BYTES } from '../web/storage/folderMarker';
import { MARKER_PATH } from '../web/storage/folderLayout';
import { encodeFrame } from '../web/storage/frame';

const SECTIONS = 10;
const DEVICE = 'uzak';
const CREATED = '2024-06-01T09:00:00.000Z';

function framed(doc: Y.Doc): Uint8Array {
  return encodeFrame({ cihaz: DEVICE, zaman: 1 }, Y.encodeStateAsUpdate(doc));
}

/** The tree: one notebook, ten sections, the pages spread over them in order. */
function treeFile(pages: number): Uint8Array {
  const doc = new Y.Doc();
  doc.transact(() => {
    const record = (fields: object) => new Y.Map<unknown>(Object.entries(fields));
    doc.getMap('notebooks').set(benchId(1, 0), record({ name: 'Ölçüm', position: 1, createdAt: CREATED }));
    for (let s = 0; s < SECTIONS; s++) {
      doc.getMap('sections').set(benchId(2, s), record({ notebookId: benchId(1, 0), parentId: null, name: `Bölüm ${s + 1}`, color: 'blue', position: s + 1, createdAt: CREATED }));
    }
    for (let i = 0; i < pages; i++) {
      const at = new Date(Date.UTC(2024, 0, 1) + i * 60_000).toISOString();
      doc.getMap('pages').set(
        benchId(3, i),
        record({ sectionId: benchId(2, i % SECTIONS), parentId: null, title: `Sayfa ${i + 1}`, position: Math.floor(i / SECTIONS) + 1, stickyCount: 0, createdAt: CREATED, updatedAt: at, contentUpdatedAt: at }),
      );
    }
  });
  return framed(doc);
}

function pageFile(i: number): Uint8Array {
  const doc = new Y.Doc();
  const paragraph = new Y.XmlElement('paragraph');
  doc.getXmlFragment('default').push([paragraph]);
  paragraph.insert(0, [new Y.XmlText(`Sayfa ${i + 1}: notlar, bölümler, post-it'ler ve biraz yazı.`)]);
  return framed(doc);
}

/** A new temporary notes folder of `pages` pages. */
export function largeFolder(pages: number): string {
  const folder = mkdtempSync(join(tmpdir(), 'velinto-bench-large-'));
  writeFileSync(join(folder, MARKER_PATH), MARKER_BYTES);
  mkdirSync(join(folder, 'agac'));
  writeFileSync(join(folder, 'agac', `${DEVICE}.yjs`), treeFile(pages));
  for (let i = 0; i < pages; i++) {
    const dir = join(folder, 'sayfalar', benchId(3, i));
    mkdirSync(dir, { recursive: true });
    writeFileSync(join(dir, `${DEVICE}.yjs`), pageFile(i));
  }
  return folder;
}
