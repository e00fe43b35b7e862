import { indexOrder } from './indexOrder';
import { markSummaries, SUMMARY_MARKS } from './searchMarks';
import type { PageSummaries } from './PageSummaries';
import { SliceRunner, type SliceClock } from './SliceRunner';
import type { PageRecord, SectionRecord } from './treeRecords';

/** What the indexer needs of the notes service. */
export interface IndexerHost {
  /** The tree's records as of now. */
  records(): { sections: readonly SectionRecord[]; pages: readonly PageRecord[] };
  /** Background work is to stop (the service stopped, or its folder is being switched). */
  halted(): boolean;
}

/**
 * Builds the missing page summaries in the background, in slices that keep the page responsive,
 * in the order that serves the user first (see {@link indexOrder}): the open section's pages, then
 * the most recently changed. One build runs at a time; asked again while one runs, another
 * follows it, for pages that came meanwhile.
 */
export class SummaryIndexer {
  private focus: string | null = null;
  private order: { focus: string | null; ids: readonly string[] } | null = null;
  private running: Promise<void> | null = null;
  private again = false;
  /** The last build that read pages: how many, and how long it took. */
  lastBuild: { pages: number; ms: number } | null = null;

  constructor(
    private readonly summaries: PageSummaries,
    private readonly host: IndexerHost,
    private readonly clock: SliceClock,
  ) {}

  /** Builds the pages of the section `sectionId` (and its sub-sections) first from now on. */
  focusSection(sectionId: string | null): void {
    this.focus = sectionId;
  }

  /** Whether a build runs. */
  get building(): boolean {
    return this.running !== null;
  }

  /**
   * Starts a build, or, while one runs, asks for another after it; resolves when the builds end.
   * Each writes what it built to the kept store at its end; failures are logged.
   */
  start(): Promise<void> {
    if (this.running) {
      this.again = true;
      return this.running;
    }
    this.running = (async () => {
      do {
        this.again = false;
        // Pages that came since the last build are in the tree now.
        this.order = null;
        const begun = this.clock.now();
        const built = await this.summaries.build(() => this.ids(), new SliceRunner(this.clock), () => this.host.halted());
        if (built > 0 && !this.host.halted()) {
          markSummaries(SUMMARY_MARKS.building, begun);
          markSummaries(SUMMARY_MARKS.built);
          this.lastBuild = { pages: built, ms: this.clock.now() - begun };
        }
        await this.summaries.writeStore();
      } while (this.again && !this.host.halted());
    })()
      .catch((error) => console.warn('[yerel] özet dizini kurulamadı:', error))
      .finally(() => (this.running = null));
    return this.running;
  }

  /**
   * Every page id in build order, the same array until the focus changes: ordering thousands of
   * pages is not done again for every change of the tree while a build runs.
   */
  private ids(): readonly string[] {
    if (!this.order || this.order.focus !== this.focus) this.order = { focus: this.focus, ids: indexOrder(this.host.records(), this.focus) };
    return this.order.ids;
  }
}
