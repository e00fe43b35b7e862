// Cold start of the real program on a notes folder of 1,000 pages: process start to the main
// layout with the tree shown, and the proportional memory (PSS) of the whole process tree after
// start. The folder is written beforehand by the notes service itself, running in Node.
import { cpSync, rmSync } from 'node:fs';
import { expect, it } from 'vitest';
import { Sandbox, startApp } from '../tests/e2e/harness';
import { generatedFolder } from './notesFolder';
import { findProgram, median, processStat, treePssMiB } from './processTree';

const PAGES = 1000;
const runs = Number(process.env.VELINTO_BENCH_RUNS ?? 5);

it(`cold start on ${PAGES} pages over ${runs} runs`, async () => {
  const template = await generatedFolder(PAGES);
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
