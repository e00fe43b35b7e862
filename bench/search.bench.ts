// Search in the real program on 10,000 pages, from the last keystroke to the answer listed,
// beyond the dialog's own wait of 180 ms: later searches in one run, and the first search after
// each restart, once the summaries were built and kept. Timed inside the page (bench/searchTiming.ts).
import { cpSync, rmSync } from 'node:fs';
import { By } from 'selenium-webdriver';
import { it } from 'vitest';
import { Sandbox, startApp, type RunningApp } from '../tests/e2e/harness';
import { keptSummaryKeys } from '../tests/e2e/keptSummaries';
import { waitFor } from '../tests/e2e/locators';
import { SEARCH_WAIT_MS } from '../web/screens/dialogs/SearchDialog';
import { writtenFolder } from './notesFolder';
import { median } from './processTree';
import { timedSearch, type SearchTiming } from './searchTiming';

const PAGES = Number(process.env.VELINTO_BENCH_SEARCH_PAGES ?? 10_000);
const runs = Math.max(5, Number(process.env.VELINTO_BENCH_RUNS ?? 5));
const QUERIES = ['tablo resim', 'çizim konu', 'liste tablo', 'konu metin', 'bölüm sayfa'];

async function start(sandbox: Sandbox): Promise<RunningApp> {
  const app = await startApp(sandbox, { KAVRAK_CIHAZ: 'olcum' });
  await waitFor(async () => (await app.driver.findElements(By.css('nav[aria-label="Bölüm ayraçları"]'))).length > 0, 60_000, 'the tree');
  return app;
}

/** Where one search's time went, by the program's own marks. */
function phases({ marks, startup }: SearchTiming): string {
  const at = (ms: number | undefined) => (ms === undefined ? '–' : `${ms.toFixed(0)}`);
  const ago = (ms: number | undefined) => (ms === undefined ? 'not yet' : ms >= 0 ? `${ms.toFixed(0)} ms before` : `${(-ms).toFixed(0)} ms after`);
  return (
    `asked ${at(marks.asked)}, summaries back ${at(marks.restored)}, pages listed ${at(marks.listed)}, summaries at hand ${at(marks.summarised)}, ` +
    `answered ${at(marks.answered)} ms after the keystroke; at start-up the pages were listed ${ago(startup.listed)} it and the kept summaries back ${ago(startup.restored)} it`
  );
}

const figures = (values: number[]) => `median ${median(values).toFixed(0)} ms (runs: ${values.map((v) => v.toFixed(0)).join(', ')})`;

it(`searches ${PAGES} pages in the program, before and after a restart`, async () => {
  const template = await writtenFolder(PAGES);
  const sandbox = new Sandbox();
  let app: RunningApp | undefined;
  try {
    cpSync(template, sandbox.notes, { recursive: true });
    app = await start(sandbox);
    const building = Date.now();
    // Looked at seldom: reading the keys is work for the page, which would keep it from idling.
    // The page open on screen is summarised from its live document and not kept.
    while ((await keptSummaryKeys(app.driver)).length < PAGES - 1) {
      if (Date.now() - building > 900_000) throw new Error(`${PAGES} summaries not kept within 15 minutes`);
      await new Promise((resolve) => setTimeout(resolve, 3000));
    }
    const built = Date.now() - building;
    const later: number[] = [];
    console.log(`[bench] search in the program: summaries of ${PAGES} pages kept ${(built / 1000).toFixed(1)} s after the tree was shown`);
    for (let run = 0; run < runs; run++) {
      const timing = await timedSearch(app.driver, QUERIES[run % QUERIES.length]);
      later.push(timing.ms - SEARCH_WAIT_MS);
      console.log(`[bench] search in the program: later search ${run + 1}: ${later[run].toFixed(0)} ms beyond the wait (${phases(timing)})`);
    }
    await app.stop();
    app = undefined;

    const afterRestart: number[] = [];
    for (let run = 0; run < runs; run++) {
      app = await start(sandbox);
      const timing = await timedSearch(app.driver, QUERIES[run % QUERIES.length]);
      afterRestart.push(timing.ms - SEARCH_WAIT_MS);
      console.log(`[bench] search in the program: first search after restart ${run + 1}: ${afterRestart[run].toFixed(0)} ms beyond the wait (${phases(timing)})`);
      await app.stop();
      app = undefined;
    }
    console.log(
      [
        `[bench] search in the program on ${PAGES} pages, last keystroke to the answer listed, beyond the dialog's own ${SEARCH_WAIT_MS} ms wait (goal ≤ 100 ms):`,
        `  later searches in one run: ${figures(later)}`,
        `  first search after a restart, asked as soon as the tree is shown: ${figures(afterRestart)}`,
        `  (summaries of all pages built and kept ${(built / 1000).toFixed(1)} s after the tree was first shown)`,
      ].join('\n'),
    );
  } finally {
    await app?.stop();
    sandbox.remove();
    rmSync(template, { recursive: true, force: true });
  }
}, 1_800_000);
