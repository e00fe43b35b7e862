// Cold start of the real program on 1,000 pages, timed by its own start-up trace (no test
// driver attached), side by side with the bare WebKitGTK window of bench/reference_window.cpp:
// runs alternate between the two, so both meet the same load of the machine. VELINTO_BASELINE
// may name an earlier build of the program, to compare a change in the same run.
import { cpSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { it } from 'vitest';
import { binary, Sandbox } from '../tests/e2e/harness';
import { generatedFolder } from './notesFolder';
import { median } from './processTree';
import { tracedStart, type TracedStart } from './startupTrace';

const PAGES = 1000;
const runs = Math.max(5, Number(process.env.VELINTO_BENCH_RUNS ?? 5));
const reference = process.env.VELINTO_REFERENCE ?? join(process.cwd(), 'build', 'reference_window');
const baseline = process.env.VELINTO_BASELINE;

const PROGRAM_MILESTONES = ['window-created', 'web-process-ready', 'load-committed', 'dom-content-loaded', 'tree-shown', 'page-editable'];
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

it(`cold start on ${PAGES} pages against the bare WebKitGTK window, ${runs} runs each`, async () => {
  const template = await generatedFolder(PAGES);
  const programs = [{ name: 'program', path: binary }, ...(baseline ? [{ name: 'baseline', path: baseline }] : [])];
  const starts = new Map<string, TracedStart[]>([['reference', []], ...programs.map((p) => [p.name, []] as [string, TracedStart[]])]);
  try {
    for (let run = 0; run < runs; run++) {
      const referenceSandbox = new Sandbox();
      try {
        starts.get('reference')!.push(await tracedStart(reference, referenceSandbox, 'dom-content-loaded'));
      } finally {
        referenceSandbox.remove();
      }
      for (const program of programs) {
        const sandbox = new Sandbox();
        try {
          cpSync(template, sandbox.notes, { recursive: true });
          starts.get(program.name)!.push(await tracedStart(program.path, sandbox, 'page-editable', { KAVRAK_ACILIS_IZI: '1' }));
        } finally {
          sandbox.remove();
        }
      }
    }
  } finally {
    rmSync(template, { recursive: true, force: true });
  }
  const bare = starts.get('reference')!;
  const bareReady = medianOf(bare, 'dom-content-loaded');
  const report = [summary('bare WebKitGTK window (one-line page from a custom scheme)', bare, REFERENCE_MILESTONES)];
  for (const program of programs) {
    const traced = starts.get(program.name)!;
    const editable = medianOf(traced, 'page-editable');
    const ratio = (value: number) => `${(value / bareReady).toFixed(2)}×`;
    report.push(
      summary(`${program.name} (${program.path}) on ${PAGES} pages`, traced, PROGRAM_MILESTONES),
      `  as a ratio to the bare window's DOMContentLoaded (medians): DOMContentLoaded ${ratio(medianOf(traced, 'dom-content-loaded'))}, ` +
        `tree shown ${ratio(medianOf(traced, 'tree-shown'))}, last page shown and editable ${ratio(editable)}`,
      `  goal: last page editable ≤ 2× the bare window, and ≤ 800 ms where the bare window takes ≤ 400 ms ` +
        `(here ${editable} ms against ${bareReady} ms); PSS ≤ 300 MiB with one page open`,
    );
  }
  console.log(report.join('\n'));
});
