// Process facts from /proc for the program's benchmarks: start times and the proportional memory
// (PSS) of a process and everything it started (WebKit's web and network processes).
import { readFileSync, readdirSync } from 'node:fs';

const clockTicks = 100; // USER_HZ on Linux

function bootTimeMs(): number {
  const line = readFileSync('/proc/stat', 'utf8').split('\n').find((l) => l.startsWith('btime '));
  return Number(line!.split(' ')[1]) * 1000;
}

/** Parent, name, start time (ms since the epoch) and CPU time used so far (user and system, ms) of a process, at 10 ms resolution. */
export function processStat(pid: number): { ppid: number; comm: string; startMs: number; cpuMs: number } {
  const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const close = text.lastIndexOf(')');
  const comm = text.slice(text.indexOf('(') + 1, close);
  const fields = text.slice(close + 2).split(' ');
  // Fields counted from the state: utime 11, stime 12, starttime 19.
  const cpuMs = ((Number(fields[11]) + Number(fields[12])) * 1000) / clockTicks;
  return { ppid: Number(fields[1]), comm, startMs: bootTimeMs() + (Number(fields[19]) * 1000) / clockTicks, cpuMs };
}

function processes(): number[] {
  return readdirSync('/proc').filter((n) => /^\d+$/.test(n)).map(Number);
}

function environmentHas(pid: number, marker: string): boolean {
  try {
    return readFileSync(`/proc/${pid}/environ`, 'utf8').includes(marker);
  } catch {
    return false;
  }
}

/** The program's process: named `name`, with `marker` in its environment (the sandbox's notes folder). */
export function findProgram(name: string, marker: string): number | undefined {
  return processes().find((pid) => {
    try {
      return processStat(pid).comm === name && environmentHas(pid, marker);
    } catch {
      return false;
    }
  });
}

/** Whether a process still runs (a process that has ended but not yet been reaped does not). */
export function isRunning(pid: number): boolean {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return text.slice(text.lastIndexOf(')') + 2, text.lastIndexOf(')') + 3) !== 'Z';
  } catch {
    return false;
  }
}

/** A process and every process it started, down the tree. */
export function descendants(root: number): number[] {
  const all = processes().flatMap((pid) => {
    try {
      return [{ pid, ppid: processStat(pid).ppid }];
    } catch {
      return [];
    }
  });
  const tree = [root];
  for (let i = 0; i < tree.length; i++) for (const p of all) if (p.ppid === tree[i]) tree.push(p.pid);
  return tree;
}

function rollupKiB(pid: number, fields: string[]): number {
  try {
    const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    return fields.reduce((sum, field) => sum + Number(text.match(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm'))?.[1] ?? 0), 0);
  } catch {
    return 0;
  }
}

/** CPU time (user and system) in ms that each process of the tree has used so far, by process id, with its name. */
export function treeCpuMs(root: number): Map<number, { comm: string; ms: number }> {
  const cpu = new Map<number, { comm: string; ms: number }>();
  for (const pid of descendants(root)) {
    try {
      const { comm, cpuMs } = processStat(pid);
      cpu.set(pid, { comm, ms: cpuMs });
    } catch {
      // The process ended meanwhile.
    }
  }
  return cpu;
}

/** PSS in MiB of a process and all its descendants. */
export function treePssMiB(root: number): number {
  return descendants(root).reduce((sum, pid) => sum + rollupKiB(pid, ['Pss']), 0) / 1024;
}

/**
 * Memory in MiB held by the process tree alone (its private pages). Unlike PSS it does not
 * depend on who else maps the same libraries: another WebKit program running on the machine
 * halves the share of WebKit's library pages that PSS counts.
 */
export function treePrivateMiB(root: number): number {
  return descendants(root).reduce((sum, pid) => sum + rollupKiB(pid, ['Private_Clean', 'Private_Dirty']), 0) / 1024;
}

/** The arithmetic mean. */
export function mean(values: number[]): number {
  return values.reduce((sum, value) => sum + value, 0) / values.length;
}

/** The middle value. */
export function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}
