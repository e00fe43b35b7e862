// Cold start of the real program on 1,000 and on 10,000 pages, timed by its own start-up trace
// (no test driver attached), side by side with the bare WebKitGTK window of
// bench/reference_window.cpp: runs alternate between the two, so both meet the same load of
// the machine. Each program starts twice on its notes folder: first in a new profile, then again
// in the same profile, as a user's later starts are (with what the first start kept, such as the
// tree's listing). VELINTO_BASELINE may name an earlier build of the program, to compare a change
// in the same run.
import { cpSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { it } from 'vitest';
import { binary, Sandbox } from '../tests/e2e/harness';
import { generatedFolder, writtenFolder } from './notesFolder';
import { median } from './processTree';
import { tracedStart, type TracedStart } from './startupTrace';

const runs = Math.max(5, Number(process.env.VELINTO_BENCH_RUNS ?? 5));
const reference = process.env.VELINTO_REFERENCE ?? join(process.cwd(), 'build', 'reference_window');
const baseline = process.env.VELINTO_BASELINE;

const PROGRAM_MILESTONES = [
  'window-created',
  'web-process-ready',
  'load-committed',
  'dom-content-loaded',
  'main-script',
  'tree-file-read',
  'tree-merged',
  'notes-ready',
  'tree-answered',
  'tree-stored',
  'tree-shown',
  'page-editable',
];
const REFERENCE_MILESTONES = ['window-created', 'web-process-ready', 'load-committed', 'dom-content-loaded'];

function medianOf(starts: TracedStart[], milestone: string): number {
  return median(starts.map((s) => s.milestones.get(milestone) ?? Number.NaN));
}

function summary(name: string, starts: TracedStart[], milestones: string[]): string {
  const lines = milestones.map((milestone) => {
    const values = starts.map((s) => s.milestones.get(milestone)).filter((v): v is number => v !== undefined);
    if (values.length === 0) return `  ${milestone}: not reached`;
    return `  ${milestone}: median ${median(values)} ms (runs: ${values.join(', ')})`;
  });
  const mib = (values: number[]) => `median ${median(values).toFixed(0)} MiB (runs: ${values.map((v) => v.toFixed(0)).join(', ')})`;
  lines.push(`  PSS of the process tree after start: ${mib(starts.map((s) => s.pssMiB))}`);
  lines.push(`    of which private to it: ${mib(starts.map((s) => s.privateMiB))}`);
  return `${name}, time since process start:\n${lines.join('\n')}`;
}

/** How long a first start is left running before it is ended: enough to keep what it keeps in the background. */
const FIRST_RUN_EXTRA_MS = 4000;

interface Series {
  name: string;
  path: string;
  starts: TracedStart[];
}

/**
 * `runs` starts of the bare window and, in turn, of each program on a copy of `template`, each
 * followed by a restart in the same profile.
 */
async function coldStarts(template: string): Promise<{ bare: TracedStart[]; programs: Series[] }> {
  const bare: TracedStart[] = [];
  const builds = [{ name: 'program', path: binary }, ...(baseline ? [{ name: 'baseline', path: baseline }] : [])];
  const first = builds.map((build) => ({ ...build, starts: [] as TracedStart[] }));
  const again = builds.map((build) => ({ ...build, name: `${build.name}, started again`, starts: [] as TracedStart[] }));
  for (let run = 0; run < runs; run++) {
    const referenceSandbox = new Sandbox();
    try {
      bare.push(await tracedStart(reference, referenceSandbox, 'dom-content-loaded'));
    } finally {
      referenceSandbox.remove();
    }
    for (const [i, build] of builds.entries()) {
      const sandbox = new Sandbox();
      const env = { KAVRAK_ACILIS_IZI: '1' };
      try {
        cpSync(template, sandbox.notes, { recursive: true });
        const linger = () => new Promise<void>((resolve) => setTimeout(resolve, FIRST_RUN_EXTRA_MS));
        first[i].starts.push(await tracedStart(build.path, sandbox, 'page-editable', env, undefined, linger));
        again[i].starts.push(await tracedStart(build.path, sandbox, 'page-editable', env));
      } finally {
        sandbox.remove();
      }
    }
  }
  return { bare, programs: [...first, ...again] };
}

/** The report of one series; `goal` words the goal given the tree's and the page's medians and the bare window's. */
function report(pages: number, series: Awaited<ReturnType<typeof coldStarts>>, goal: (tree: number, editable: number, bare: number) => string): string {
  const bareReady = medianOf(series.bare, 'dom-content-loaded');
  const lines = [summary(`${pages} pages: bare WebKitGTK window (one-line page from a custom scheme)`, series.bare, REFERENCE_MILESTONES)];
  for (const program of series.programs) {
    const tree = medianOf(program.starts, 'tree-shown');
    const editable = medianOf(program.starts, 'page-editable');
    const ratio = (value: number) => `${(value / bareReady).toFixed(2)}×`;
    lines.push(
      summary(`${program.name} (${program.path}) on ${pages} pages`, program.starts, PROGRAM_MILESTONES),
      `  as a ratio to the bare window's DOMContentLoaded (medians): DOMContentLoaded ${ratio(medianOf(program.starts, 'dom-content-loaded'))}, ` +
        `tree shown ${ratio(tree)}, last page shown and editable ${ratio(editable)}`,
      `  DOMContentLoaded → tree shown: median ${median(program.starts.map((s) => s.milestones.get('tree-shown')! - s.milestones.get('dom-content-loaded')!))} ms`,
      `  goal: ${goal(tree, editable, bareReady)}`,
    );
  }
  return lines.join('\n');
}

it(`cold start on 1000 pages against the bare WebKitGTK window, ${runs} runs each`, { timeout: 1_200_000 }, async () => {
  const template = await generatedFolder(1000);
  try {
    const series = await coldStarts(template);
    console.log(
      report(
        1000,
        series,
        (_tree, editable, bare) =>
          `last page editable ≤ 2× the bare window, and ≤ 800 ms where the bare window takes ≤ 400 ms ` +
          `(here ${editable} ms against ${bare} ms); PSS ≤ 300 MiB with one page open`,
      ),
    );
  } finally {
    rmSync(template, { recursive: true, force: true });
  }
});

it(`cold start on 10000 pages against the bare WebKitGTK window, ${runs} runs each`, { timeout: 1_800_000 }, async () => {
  // A thousand topics in each of ten sections: the tree panel's largest list.
  const template = writtenFolder(10_000);
  try {
    const series = await coldStarts(template);
    console.log(report(10_000, series, (tree) => `tree shown ≤ 1500 ms (here ${tree} ms)`));
  } finally {
    rmSync(template, { recursive: true, force: true });
  }
});
