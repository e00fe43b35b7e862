// The program left open with nothing changing: the CPU its process tree uses over a minute
// (twelve 5 s polls of the notes folder) on 10,000 pages, side by side with the same program
// on a folder of one page, so the share the folder's size costs shows apart from what any
// open window costs (the caret, timers, WebKit's own housekeeping).
import { cpSync, rmSync } from 'node:fs';
import { it } from 'vitest';
import { binary, Sandbox } from '../tests/e2e/harness';
import { largeFolder } from './largeFolder';
import { treeCpuMs } from './processTree';
import { tracedStart } from './startupTrace';

const PAGES = 10_000;
const WINDOW_MS = Number(process.env.VELINTO_BENCH_IDLE_MS ?? 60_000);
const POLL_MS = 5000;
// Start-up work that runs after the first page shows (summaries, settling) is over by then.
const SETTLE_MS = 15_000;

interface Idle {
  byProcess: Map<string, number>;
  total: number;
}

async function idleCpu(template: string | null): Promise<Idle> {
  const sandbox = new Sandbox();
  const byProcess = new Map<string, number>();
  try {
    if (template) cpSync(template, sandbox.notes, { recursive: true });
    await tracedStart(binary, sandbox, 'page-editable', { KAVRAK_ACILIS_IZI: '1' }, SETTLE_MS, async (pid) => {
      const before = treeCpuMs(pid);
      await new Promise((r) => setTimeout(r, WINDOW_MS));
      for (const [child, after] of treeCpuMs(pid)) {
        const used = after.ms - (before.get(child)?.ms ?? 0);
        byProcess.set(after.comm, (byProcess.get(after.comm) ?? 0) + used);
      }
    });
  } finally {
    sandbox.remove();
  }
  return { byProcess, total: [...byProcess.values()].reduce((a, b) => a + b, 0) };
}

function describe(name: string, idle: Idle): string {
  const parts = [...idle.byProcess].map(([comm, ms]) => `${comm} ${ms.toFixed(0)} ms`).join(', ');
  return `  ${name}: ${idle.total.toFixed(0)} ms CPU in ${WINDOW_MS / 1000} s (${parts})`;
}

it(`idle CPU over ${WINDOW_MS / 1000} s on ${PAGES} pages against one page`, { timeout: 900_000 }, async () => {
  const template = largeFolder(PAGES);
  try {
    const small = await idleCpu(null);
    const large = await idleCpu(template);
    const polls = WINDOW_MS / POLL_MS;
    const perPoll = (large.total - small.total) / polls;
    console.log(
      [
        `idle, nothing changing, ${polls} polls:`,
        describe('welcome page only', small),
        describe(`${PAGES} pages`, large),
        `  cost of a poll of ${PAGES} pages beyond a one-page folder: ${perPoll.toFixed(1)} ms CPU ` +
          `(${(large.total / polls).toFixed(1)} ms of all CPU per 5 s; goal ≤ 25 ms per poll, no file read)`,
      ].join('\n'),
    );
  } finally {
    rmSync(template, { recursive: true, force: true });
  }
});
