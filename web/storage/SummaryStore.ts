import type { StorageEntry } from './FolderStorage';
import type { PageSummary, StickySummary } from './PageSummary';

/** A page's summary with the files it was made from: it holds only while the files are unchanged. */
export interface StoredSummary {
  files: StorageEntry[];
  summary: PageSummary;
}

/**
 * Summaries of one notes folder kept across restarts. Only summaries of pages outside every lock
 * are ever put here: nothing of a locked section may rest in the clear. Failures of `put` and
 * `remove` reject; the caller decides whether that matters.
 */
export interface SummaryStore {
  /** Every stored summary by lower-cased page id; records of the wrong shape are dropped. */
  load(): Promise<Map<string, StoredSummary>>;
  put(entries: ReadonlyMap<string, StoredSummary>): Promise<void>;
  remove(pageIds: Iterable<string>): Promise<void>;
}

/** A store opened with what it held. */
export interface OpenedSummaryStore {
  store: SummaryStore;
  stored: Map<string, StoredSummary>;
}

const isRecord = (value: unknown): value is Record<string, unknown> => value !== null && typeof value === 'object' && !Array.isArray(value);
const isText = (value: unknown): value is string => typeof value === 'string';

function isEntry(value: unknown): value is StorageEntry {
  return isRecord(value) && isText(value.path) && Number.isFinite(value.size) && Number.isFinite(value.mtime);
}

function isSticky(value: unknown): value is StickySummary {
  return (
    isRecord(value) &&
    isText(value.id) &&
    (value.kind === 'note' || value.kind === 'text') &&
    isText(value.color) &&
    isText(value.text) &&
    typeof value.pinned === 'boolean'
  );
}

function isSummary(value: unknown): value is PageSummary {
  return (
    isRecord(value) &&
    isText(value.text) &&
    isText(value.bodySearch) &&
    // Snippets read the folded text out of the start of the search text.
    value.bodySearch.length >= value.text.length &&
    Array.isArray(value.stickies) &&
    value.stickies.every(isSticky) &&
    Number.isInteger(value.stickyCount) &&
    Array.isArray(value.images) &&
    value.images.every(isText)
  );
}

/** The stored summary `value` holds, or null when it is not of that shape. */
export function readStoredSummary(value: unknown): StoredSummary | null {
  if (!isRecord(value) || !Array.isArray(value.files) || !value.files.every(isEntry) || !isSummary(value.summary)) return null;
  return { files: value.files, summary: value.summary };
}
