/**
 * Moments of a search and of what it needs from start-up, marked on the page's performance
 * timeline so that a benchmark can split a search's time into its phases: the search was asked,
 * the kept summaries were back, the pages' files were known (a listing taken or made), every
 * page's summary was at hand, the answer was made. The start-up ones say when the listing of the
 * pages folder and the kept summaries were ready, and when every kept summary was checked.
 */
export const SEARCH_MARKS = {
  asked: 'search: asked',
  restored: 'search: kept summaries back',
  listed: 'search: pages listed',
  summarised: 'search: summaries at hand',
  answered: 'search: answered',
} as const;

/**
 * Start-up moments of the summaries: the pages folder listed, the kept summaries taken back, a
 * build of missing ones begun and ended (marked only for a build that read pages).
 */
export const SUMMARY_MARKS = {
  listed: 'summaries: pages listed',
  restored: 'summaries: kept ones back',
  building: 'summaries: building',
  built: 'summaries: built',
} as const;

/** Marks `name` now, in place of its mark from an earlier search: marks are kept until cleared. */
export function markSearch(name: string): void {
  markSummaries(name);
}

/** Marks the summaries' moment `name`, at `at` on the page's clock when given, else now; keeps only the latest. */
export function markSummaries(name: string, at?: number): void {
  if (typeof performance === 'undefined' || typeof performance.mark !== 'function') return;
  performance.clearMarks(name);
  performance.mark(name, at === undefined ? undefined : { startTime: at });
}
