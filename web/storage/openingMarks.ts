/**
 * Moments of opening a page from disk, marked on the page's performance timeline so that a
 * benchmark can split the time into its phases: the page folder's files known (listed, or taken
 * from a recent listing), the first of them read and decoded, every file read and merged, the
 * editor built over the merged document.
 */
export const OPENING_MARKS = {
  listed: 'page opening: files known',
  read: 'page opening: first file read',
  merged: 'page opening: files merged',
  built: 'page opening: editor built',
} as const;

/** Marks `name` now, in place of its mark from an earlier opening: marks are kept until cleared. */
export function markOpening(name: string): void {
  performance.clearMarks(name);
  performance.mark(name);
}
