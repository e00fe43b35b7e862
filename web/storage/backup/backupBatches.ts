import { IMPORT_LIMITS } from '../planImport';
import type { RemappedBackup, RestoredNotebook, RestoredPage, RestoredSection } from './remapBackup';

/** One request of a restore. */
export interface RestoreBatch {
  notebooks?: RestoredNotebook[];
  sections?: RestoredSection[];
  pages: RestoredPage[];
}

/** Most weight of the pages of one batch: their content's length plus a share for the record. */
export const BATCH_WEIGHT = 3_000_000;
export const BATCH_PAGES = 200;
const RECORD_WEIGHT = 400;

/**
 * Splits the records into requests the notes service takes. Notebooks go first, then sections
 * (top-level before sub-sections, as given), each batch holding no more of them than the service
 * accepts at once, so that every section's notebook and parent is stored by the time it arrives;
 * a backup within those limits sends them all in the first batch. Pages follow in order, starting
 * in the last of those batches: a new batch starts when the current one has pages and the next
 * page would take it over the weight, or it already holds the most pages.
 */
export function backupBatches({ notebooks, sections, pages }: Pick<RemappedBackup, 'notebooks' | 'sections' | 'pages'>): RestoreBatch[] {
  const batches: RestoreBatch[] = [{ notebooks: [], sections: [], pages: [] }];
  const last = () => batches[batches.length - 1];
  for (const notebook of notebooks) {
    if (last().notebooks!.length >= IMPORT_LIMITS.notebooks) batches.push({ notebooks: [], sections: [], pages: [] });
    last().notebooks!.push(notebook);
  }
  for (const section of sections) {
    if (last().sections!.length >= IMPORT_LIMITS.sections) batches.push({ notebooks: [], sections: [], pages: [] });
    last().sections!.push(section);
  }
  let weight = 0;
  for (const page of pages) {
    const current = last();
    const pageWeight = (page.ydoc?.length ?? 0) + RECORD_WEIGHT;
    if (current.pages.length > 0 && (weight + pageWeight > BATCH_WEIGHT || current.pages.length >= BATCH_PAGES)) {
      batches.push({ pages: [page] });
      weight = pageWeight;
    } else {
      current.pages.push(page);
      weight += pageWeight;
    }
  }
  return batches;
}
