// Process start to DOMContentLoaded of the embedded page, and the proportional memory
// (PSS) of the program's process tree (the program, WebKit's web and network processes).
import { readFileSync, readdirSync } from 'node:fs';
import { it } from 'vitest';
import { Sandbox, startApp } from '../tests/e2e/harness';

const runs = Number(process.env.VELINTO_BENCH_RUNS ?? 5);
const clockTicks = 100; // USER_HZ on Linux

function bootTimeMs(): number {
  const line = readFileSync('/proc/stat', 'utf8').split('\n').find((l) => l.startsWith('btime '));
  return Number(line!.split(' ')[1]) * 1000;
}

function stat(pid: number): { ppid: number; comm: string; startMs: number } {
  const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const close = text.lastIndexOf(')');
  const comm = text.slice(text.indexOf('(') + 1, close);
  const fields = text.slice(close + 2).split(' ');
  // fields[0] is the state (field 3); ppid is field 4, starttime field 22.
  return { ppid: Number(fields[1]), comm, startMs: bootTimeMs() + (Number(fields[19]) * 1000) / clockTicks };
}

function processes(): number[] {
  return readdirSync('/proc').filter((n) => /^\d+$/.test(n)).map(Number);
}

function descendants(root: number): number[] {
  const all = processes().flatMap((pid) => {
    try {
      return [{ pid, ppid: stat(pid).ppid }];
    } catch {
      return [];
    }
  });
  const tree = [root];
  for (let i = 0; i < tree.length; i++) for (const p of all) if (p.ppid === tree[i]) tree.push(p.pid);
  return tree;
}

function pssKiB(pid: number): number {
  try {
    const match = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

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
      const program = processes().find((pid) => {
        try {
          return stat(pid).comm === 'velinto' && readFileSync(`/proc/${pid}/environ`, 'utf8').includes(sandbox.notes);
        } catch {
          return false;
        }
      });
      if (program === undefined) throw new Error('program process not found');
      const started = stat(program).startMs;
      startToNavigation.push(page.navigationStart - started);
      startToDcl.push(page.dcl - started);
      await new Promise((r) => setTimeout(r, 1500)); // let the page settle
      pss.push(descendants(program).reduce((sum, pid) => sum + pssKiB(pid), 0) / 1024);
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
