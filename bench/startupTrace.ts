// Runs a program that prints start-up milestones ("startup-trace <milestone> <ms> ms", the
// page's through WebKit's console printing) and collects them, with the memory after start.
import { spawn } from 'node:child_process';
import { Output, type Sandbox } from '../tests/e2e/harness';
import { treePrivateMiB, treePssMiB } from './processTree';

const LINE = /startup-trace (\S+) (-?\d+) ms/g;

/** Milestone to milliseconds since process start, from everything a program printed. */
export function parseTrace(text: string): Map<string, number> {
  const milestones = new Map<string, number>();
  for (const match of text.matchAll(LINE)) if (!milestones.has(match[1])) milestones.set(match[1], Number(match[2]));
  return milestones;
}

export interface TracedStart {
  milestones: Map<string, number>;
  /** PSS of the process tree, `settleMs` after the last milestone. */
  pssMiB: number;
  /** Its private memory at the same moment. */
  privateMiB: number;
}

/**
 * Starts `program` in the sandbox, waits until it printed `last` (on either stream), lets it
 * settle, measures its process tree, runs `whileRunning` on it if given, and ends it.
 */
export async function tracedStart(
  program: string,
  sandbox: Sandbox,
  last: string,
  env: Record<string, string | undefined> = {},
  settleMs = 1500,
  whileRunning?: (pid: number) => Promise<void>,
): Promise<TracedStart> {
  const output = new Output();
  const child = spawn(program, [], { env: sandbox.env(env), stdio: ['ignore', 'pipe', 'pipe'] });
  output.attach(child);
  // A program that cannot be started at all (a wrong path) reports an error and never exits.
  let failedToStart: Error | undefined;
  const exited = new Promise((resolve) => {
    child.once('exit', resolve);
    child.once('error', (error) => {
      failedToStart = error;
      resolve(undefined);
    });
  });
  try {
    const done = new RegExp(`startup-trace ${last} `);
    const deadline = Date.now() + 60_000;
    while (!done.test(output.stdout + output.stderr)) {
      if (failedToStart) throw new Error(`${program} could not be started: ${failedToStart.message}`);
      if (child.exitCode !== null) throw new Error(`${program} ended early\n${output.stdout}\n${output.stderr}`);
      if (Date.now() > deadline) throw new Error(`${program} did not print ${last}\n${output.stdout}\n${output.stderr}`);
      await new Promise((r) => setTimeout(r, 10));
    }
    await new Promise((r) => setTimeout(r, settleMs));
    const pssMiB = treePssMiB(child.pid!);
    const privateMiB = treePrivateMiB(child.pid!);
    await whileRunning?.(child.pid!);
    return { milestones: parseTrace(output.stdout + output.stderr), pssMiB, privateMiB };
  } finally {
    child.kill('SIGTERM');
    await exited;
  }
}
