// Notes folders of many pages for the program's benchmarks at scale, written straight as the
// files another device would have left (one tree file, one file per page): generating 10,000
// pages through the notes service would take minutes, since it saves its whole tree after every
// page. Page files of equal content are encoded once, so writing the files is what costs.
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import * as Y from 'yjs';
import { benchId, benchTreeUpdate } from '../web/storage/bench/benchPages';
import { MARKER_BYTES } from '../web/storage/folderMarker';
import { MARKER_PATH, PAGES_DIR, TREE_DIR } from '../web/storage/folderLayout';
import { encodeFrame } from '../web/storage/frame';

/** Sections the pages are spread over, in turn. */
export const SECTIONS = 10;
const DEVICE = 'uzak';

function framed(update: Uint8Array): Uint8Array {
  return encodeFrame({ cihaz: DEVICE, zaman: 1 }, update);
}

/**
 * A new temporary notes folder of `pages` pages in one notebook of ten sections, each page
 * holding `content(i)`; pages of the same `variant(i)` get the same content, encoded once.
 */
export function writtenNotesFolder(pages: number, content: (i: number) => Y.Doc, variant: (i: number) => number): string {
  const folder = mkdtempSync(join(tmpdir(), 'velinto-bench-large-'));
  writeFileSync(join(folder, MARKER_PATH), MARKER_BYTES);
  mkdirSync(join(folder, TREE_DIR));
  writeFileSync(join(folder, TREE_DIR, `${DEVICE}.yjs`), framed(benchTreeUpdate(0, pages, SECTIONS, (i) => `Sayfa ${i + 1}`)));
  const files = new Map<number, Uint8Array>();
  for (let i = 0; i < pages; i++) {
    const key = variant(i);
    let bytes = files.get(key);
    if (!bytes) files.set(key, (bytes = framed(Y.encodeStateAsUpdate(content(i)))));
    const dir = join(folder, PAGES_DIR, benchId(3, i));
    mkdirSync(dir, { recursive: true });
    writeFileSync(join(dir, `${DEVICE}.yjs`), bytes);
  }
  return folder;
}

function shortPage(): Y.Doc {
  const doc = new Y.Doc();
  const paragraph = new Y.XmlElement('paragraph');
  doc.getXmlFragment('default').push([paragraph]);
  paragraph.insert(0, [new Y.XmlText("Notlar, bölümler, post-it'ler ve biraz yazı.")]);
  return doc;
}

/** A new temporary notes folder of `pages` pages of one short paragraph each. */
export function largeFolder(pages: number): string {
  return writtenNotesFolder(pages, shortPage, () => 0);
}
