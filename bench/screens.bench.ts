// Cold start of the real program on a notes folder of 1,000 pages: process start to the main
// layout with the tree shown, and the proportional memory (PSS) of the whole process tree after
// start. The folder is written beforehand by the notes service itself, running in Node.
import { cpSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import * as Y from 'yjs';
import { expect, it } from 'vitest';
import { LocalBackend } from '../web/storage/LocalBackend';
import { NodeFolderStorage } from '../web/storage/bench/NodeFolderStorage';
import { Sandbox, startApp } from '../tests/e2e/harness';
import { findProgram, median, processStat, treePssMiB } from './processTree';

const PAGES = 1000;
const runs = Number(process.env.VELINTO_BENCH_RUNS ?? 5);
const SECTIONS = 10;
const WORDS = ['defter', 'bölüm', 'sayfa', 'not', 'liste', 'tablo', 'resim', 'çizim', 'konu', 'metin'];

/** Writes a notes folder with `PAGES` pages (ten sections, topics with child pages, a paragraph each). */
async function fillFolder(folder: string): Promise<void> {
  const backend = new LocalBackend(new NodeFolderStorage(folder, 'bench'), { pollMs: 0 });
  await backend.ready;
  const ask = (method: string, path: string, body?: unknown) => backend.handle(method, path, body) as Promise<{ id: string }>;
  const notebook = await ask('POST', '/api/notebooks', { name: 'Ölçüm' });
  let made = 0;
  for (let s = 0; s < SECTIONS; s++) {
    const section = await ask('POST', '/api/sections', { notebookId: notebook.id, name: `Bölüm ${s + 1}` });
    let topic: string | null = null;
    for (let p = 0; p < PAGES / SECTIONS; p++, made++) {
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

it(`cold start on ${PAGES} pages over ${runs} runs`, async () => {
  const template = mkdtempSync(join(tmpdir(), 'velinto-bench-notes-'));
  await fillFolder(template);
  const toTree: number[] = [];
  const afterLoad: number[] = [];
  const pss: number[] = [];
  try {
    for (let run = 0; run < runs; run++) {
      const sandbox = new Sandbox();
      cpSync(template, sandbox.notes, { recursive: true });
      const app = await startApp(sandbox);
      try {
        const shown = (await app.driver.executeAsyncScript(`
          const done = arguments[0];
          const check = () => {
            const mark = performance.getEntriesByName('velinto:agac-gosterildi')[0];
            const nav = performance.getEntriesByType('navigation')[0];
            if (mark) done({ at: performance.timeOrigin + mark.startTime, dcl: performance.timeOrigin + nav.domContentLoadedEventEnd,
              rows: document.querySelectorAll('.topic-row').length });
            else setTimeout(check, 20);
          };
          check();`)) as { at: number; dcl: number; rows: number };
        expect(shown.rows).toBeGreaterThan(0);
        const program = findProgram('velinto', sandbox.notes);
        if (program === undefined) throw new Error('program process not found');
        toTree.push(shown.at - processStat(program).startMs);
        afterLoad.push(shown.at - shown.dcl);
        await new Promise((r) => setTimeout(r, 1500)); // let the page settle
        pss.push(treePssMiB(program));
      } finally {
        await app.stop();
        sandbox.remove();
      }
    }
  } finally {
    rmSync(template, { recursive: true, force: true });
  }
  const list = (values: number[]) => values.map((v) => v.toFixed(0)).join(', ');
  console.log(
    `process start → tree shown, ${PAGES} pages: median ${median(toTree).toFixed(0)} ms (runs: ${list(toTree)}; goal under 1500 ms)\n` +
      `  of which page loaded (DOMContentLoaded) → tree shown: median ${median(afterLoad).toFixed(0)} ms (runs: ${list(afterLoad)})\n` +
      `PSS of the process tree after start: median ${median(pss).toFixed(0)} MiB (runs: ${list(pss)})\n` +
      "Measured through a WebDriver session: the session's set-up is part of the time.",
  );
});
