// Process start to DOMContentLoaded of the embedded page, and the proportional memory
// (PSS) of the program's process tree (the program, WebKit's web and network processes).
import { it } from 'vitest';
import { Sandbox, startApp } from '../tests/e2e/harness';
import { findProgram, median, processStat, treePssMiB } from './processTree';

const runs = Number(process.env.VELINTO_BENCH_RUNS ?? 5);

it(`start-up over ${runs} runs`, async () => {
  const startToNavigation: number[] = [];
  const startToDcl: number[] = [];
  const pss: number[] = [];
  for (let run = 0; run < runs; run++) {
    const sandbox = new Sandbox();
    const app = await startApp(sandbox);
    try {
      const page = (await app.driver.executeAsyncScript(`
        const done = arguments[0];
        const report = () => { const nav = performance.getEntriesByType('navigation')[0];
          done({ navigationStart: performance.timeOrigin, dcl: performance.timeOrigin + nav.domContentLoadedEventEnd }); };
        document.readyState === 'loading' ? addEventListener('DOMContentLoaded', () => setTimeout(report)) : report();`)) as { navigationStart: number; dcl: number };
      const program = findProgram('velinto', sandbox.notes);
      if (program === undefined) throw new Error('program process not found');
      const started = processStat(program).startMs;
      startToNavigation.push(page.navigationStart - started);
      startToDcl.push(page.dcl - started);
      await new Promise((r) => setTimeout(r, 1500)); // let the page settle
      pss.push(treePssMiB(program));
    } finally {
      await app.stop();
      sandbox.remove();
    }
  }
  const list = (values: number[]) => values.map((v) => v.toFixed(0)).join(', ');
  console.log(
    `process start → navigation start: median ${median(startToNavigation).toFixed(0)} ms (runs: ${list(startToNavigation)})\n` +
    `process start → DOMContentLoaded: median ${median(startToDcl).toFixed(0)} ms ` +
      `(runs: ${list(startToDcl)}; process start times have 10 ms resolution)\n` +
      `PSS of the process tree: median ${median(pss).toFixed(0)} MiB (runs: ${list(pss)})\n` +
      'Measured through a WebDriver session: the session\'s set-up is part of the time to navigation start.',
  );
});
