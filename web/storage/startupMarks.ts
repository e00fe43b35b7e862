/**
 * Steps of the start-up between the page's script and the tree on screen, in order: the main
 * script began to run; the first tree file was read and its frame checked; the tree document holds every
 * device's file; the notes service finished its start-up; the tree listing was answered to the
 * interface; the interface's state holds the tree. Each is set as a performance mark
 * "velinto:iz:<step>" the first time it is reached in a page load, for the shell's start-up
 * trace to print (shell/startup_trace.cpp takes these names only).
 */
export const STARTUP_STEPS = ['main-script', 'tree-file-read', 'tree-merged', 'notes-ready', 'tree-answered', 'tree-stored'] as const;

export type StartupStep = (typeof STARTUP_STEPS)[number];

/** Prefix of the steps' performance marks. */
export const STARTUP_MARK_PREFIX = 'velinto:iz:';

const reached = new Set<StartupStep>();

export function markStartupStep(step: StartupStep): void {
  if (reached.has(step) || typeof performance === 'undefined' || typeof performance.mark !== 'function') return;
  reached.add(step);
  performance.mark(STARTUP_MARK_PREFIX + step);
}
