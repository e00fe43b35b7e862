// What holds the memory after start on 1,000 pages with one page open: each process of the tree
// (the program, WebKit's web and network processes) with its PSS and private memory, split by
// what backs it (bench/memoryMap.ts), beside the bare WebKitGTK window of
// bench/reference_window.cpp. VELINTO_BASELINE may name an earlier build to split the same way.
import { cpSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { it } from 'vitest';
import { binary, Sandbox } from '../tests/e2e/harness';
import { describeMemoryMap, processMemoryMap, type MappingUse } from './memoryMap';
import { generatedFolder } from './notesFolder';
import { descendants, median, processStat } from './processTree';
import { tracedStart } from './startupTrace';

const runs = Number(process.env.VELINTO_BENCH_RUNS ?? 3);
const reference = process.env.VELINTO_REFERENCE ?? join(process.cwd(), 'build', 'reference_window');
const baseline = process.env.VELINTO_BASELINE;

/** One process's memory by mapping kind, keyed by the process's name. */
type TreeMemory = Map<string, Map<string, MappingUse>>;

function treeMemory(root: number): TreeMemory {
  const tree: TreeMemory = new Map();
  for (const pid of descendants(root)) {
    try {
      tree.set(processStat(pid).comm, processMemoryMap(pid));
    } catch {
      // The process ended meanwhile.
    }
  }
  return tree;
}

const total = (kinds: Map<string, MappingUse>, key: keyof MappingUse) => [...kinds.values()].reduce((sum, use) => sum + use[key], 0) / 1024;

/** The run whose whole tree has the median PSS, described process by process. */
function describe(name: string, trees: TreeMemory[]): string {
  const treePss = (tree: TreeMemory) => [...tree.values()].reduce((sum, kinds) => sum + total(kinds, 'pssKiB'), 0);
  const middle = median(trees.map(treePss));
  const tree = trees.find((t) => treePss(t) === middle)!;
  const lines = [`${name}: PSS of the tree ${middle.toFixed(0)} MiB (runs: ${trees.map((t) => treePss(t).toFixed(0)).join(', ')}); the median run:`];
  for (const [comm, kinds] of tree) {
    lines.push(`  ${comm}: PSS ${total(kinds, 'pssKiB').toFixed(1)} MiB, private ${total(kinds, 'privateKiB').toFixed(1)} MiB`);
    for (const line of describeMemoryMap(kinds)) lines.push(`    ${line}`);
  }
  return lines.join('\n');
}

it(`memory after start on 1000 pages by process and mapping, ${runs} runs each`, async () => {
  const template = await generatedFolder(1000);
  const programs = [
    { name: 'bare WebKitGTK window', path: reference, last: 'dom-content-loaded', notes: false },
    { name: `program (${binary})`, path: binary, last: 'page-editable', notes: true },
    ...(baseline ? [{ name: `baseline (${baseline})`, path: baseline, last: 'page-editable', notes: true }] : []),
  ].map((p) => ({ ...p, trees: [] as TreeMemory[] }));
  try {
    for (let run = 0; run < runs; run++) {
      for (const program of programs) {
        const sandbox = new Sandbox();
        try {
          if (program.notes) cpSync(template, sandbox.notes, { recursive: true });
          await tracedStart(program.path, sandbox, program.last, { KAVRAK_ACILIS_IZI: '1' }, 1500, async (pid) => {
            program.trees.push(treeMemory(pid));
          });
        } finally {
          sandbox.remove();
        }
      }
    }
    console.log(programs.map((p) => describe(p.name, p.trees)).join('\n'));
  } finally {
    rmSync(template, { recursive: true, force: true });
  }
});
