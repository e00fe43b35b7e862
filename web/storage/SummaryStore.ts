import type { StorageEntry } from './FolderStorage';
import type { PageSummary } from './PageSummary';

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
  /** Every stored summary by lower-cased page id; whatever is stored in the wrong shape is dropped. */
  load(): Promise<Map<string, StoredSummary>>;
  put(entries: ReadonlyMap<string, StoredSummary>): Promise<void>;
  remove(pageIds: Iterable<string>): Promise<void>;
}

/** A store opened with what it held. */
export interface OpenedSummaryStore {
  store: SummaryStore;
  stored: Map<string, StoredSummary>;
}
