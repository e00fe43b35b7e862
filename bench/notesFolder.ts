// A generated notes folder for the program's benchmarks, written by the notes service itself
// running in Node: ten sections, topics with child pages, a paragraph on every page.
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import * as Y from 'yjs';
import { LocalBackend } from '../web/storage/LocalBackend';
import { textPage } from '../web/storage/bench/benchPages';
import { NodeFolderStorage } from '../web/storage/bench/NodeFolderStorage';
import { SECTIONS, writtenNotesFolder } from './largeFolder';

const WORDS = ['defter', 'bölüm', 'sayfa', 'not', 'liste', 'tablo', 'resim', 'çizim', 'konu', 'metin'];

/** Writes `pages` pages (a multiple of ten) into `folder`. */
export async function fillFolder(folder: string, pages: number): Promise<void> {
  const backend = new LocalBackend(new NodeFolderStorage(folder, 'bench'), { pollMs: 0 });
  await backend.ready;
  const ask = (method: string, path: string, body?: unknown) => backend.handle(method, path, body) as Promise<{ id: string }>;
  const notebook = await ask('POST', '/api/notebooks', { name: 'Ölçüm' });
  let made = 0;
  for (let s = 0; s < SECTIONS; s++) {
    const section = await ask('POST', '/api/sections', { notebookId: notebook.id, name: `Bölüm ${s + 1}` });
    let topic: string | null = null;
    for (let p = 0; p < pages / SECTIONS; p++, made++) {
      // Every fifth page is a topic; the four after it are its pages.
      const parentId = p % 5 === 0 ? null : topic;
      const page = await ask('POST', '/api/pages', { sectionId: section.id, parentId, title: `Sayfa ${made + 1}` });
      if (parentId === null) topic = page.id;
      await backend.withPage(page.id, async (live) => {
        const paragraph = new Y.XmlElement('paragraph');
        paragraph.insert(0, [new Y.XmlText(Array.from({ length: 40 }, (_, w) => WORDS[(made + w) % WORDS.length]).join(' '))]);
        live.doc.getXmlFragment('default').push([paragraph]);
      });
    }
  }
  await backend.flushAll();
  backend.stop();
}

/** A new temporary folder holding `pages` generated pages. */
export async function generatedFolder(pages: number): Promise<string> {
  const folder = mkdtempSync(join(tmpdir(), 'velinto-bench-notes-'));
  await fillFolder(folder, pages);
  return folder;
}

/**
 * A new temporary folder of `pages` pages of about 2 KB of text each in ten sections, written
 * file by file as another device would have left them.
 */
export function writtenFolder(pages: number): string {
  // A page's text varies with its number only modulo the number of words.
  return writtenNotesFolder(pages, (i) => textPage(i, WORDS), (i) => i % WORDS.length);
}
