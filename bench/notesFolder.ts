// A generated notes folder for the program's benchmarks, written by the notes service itself
// running in Node: ten sections, topics with child pages, a paragraph on every page.
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import * as Y from 'yjs';
import { encodeFrame } from '../web/storage/frame';
import { LocalBackend } from '../web/storage/LocalBackend';
import { benchId, benchTreeUpdate, textPage } from '../web/storage/bench/benchPages';
import { NodeFolderStorage } from '../web/storage/bench/NodeFolderStorage';

const SECTIONS = 10;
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
 * file by file as one device would have left them: fast enough for 10,000 pages, where the
 * service would save its whole tree after every page.
 */
export async function writtenFolder(pages: number): Promise<string> {
  const folder = mkdtempSync(join(tmpdir(), 'velinto-bench-notes-'));
  const storage = new NodeFolderStorage(folder, 'bench');
  const frame = (update: Uint8Array) => encodeFrame({ cihaz: 'bench', zaman: 1 }, update);
  await storage.write('kavrak.json', new TextEncoder().encode('{"bicim":"kavrak-klasor","surum":1}\n'));
  await storage.write('agac/bench.yjs', frame(benchTreeUpdate(0, pages, SECTIONS, (i) => `Sayfa ${i + 1}`)));
  for (let i = 0; i < pages; i++) await storage.write(`sayfalar/${benchId(3, i)}/bench.yjs`, frame(Y.encodeStateAsUpdate(textPage(i, WORDS))));
  return folder;
}
