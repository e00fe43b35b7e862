import type * as Y from 'yjs';
import type { FileCodec } from '../FileCodec';
import { PAGES_DIR } from '../folderLayout';
import type { StorageEntry } from '../FolderStorage';
import type { HistoryHost } from '../PageHistory';
import { PageHistory } from '../PageHistory';
import type { ImageHost } from '../ImageStore';
import { ImageStore } from '../ImageStore';
import type { LivePage, PageHost, PageRow } from '../LivePage';
import { LivePages } from '../LivePages';
import { PagesListing } from '../PagesListing';
import { PageSummaries, type SummaryHost } from '../PageSummaries';
import { FakeLockCodec } from './FakeLockCodec';
import { MemoryFolderStorage } from './MemoryFolderStorage';

/** A page's tree record in {@link TestNotes}. */
export interface TestRow extends PageRow {
  contentUpdatedAt: string | null;
  deleted: boolean;
  /** Lock of the page's section, if any. */
  lock: string | null;
}

/**
 * The storage core wired together over a {@link MemoryFolderStorage}, with a tree of plain
 * records and fake sealing: the shape in which the notes service composes these parts.
 */
export class TestNotes implements PageHost, HistoryHost, SummaryHost, ImageHost {
  readonly storage: MemoryFolderStorage;
  ready: Promise<unknown> = Promise.resolve();
  frozen = false;
  /** Every problem reported, as its message (or null when cleared). */
  readonly problems: (string | null)[] = [];
  readonly rows = new Map<string, TestRow>();
  readonly touches: { pageId: string; stickyCount: number; at: string }[] = [];
  readonly openLocks = new Set<string>();
  readonly sealedImages = new Map<string, string>();
  readonly pages = new LivePages(this);
  readonly history = new PageHistory(this);
  readonly summaryIndex = new PageSummaries(this);
  readonly images = new ImageStore(this);
  /** A page folder's files from a recent listing, when a test gives one. */
  recentFiles?: (dir: string) => StorageEntry[] | null;

  constructor(device = 'd1') {
    this.storage = new MemoryFolderStorage(device);
  }

  /** Adds a page to the tree. */
  addPage(pageId: string, row: Partial<TestRow> = {}): TestRow {
    const full: TestRow = { title: '', stickyCount: 0, contentUpdatedAt: null, deleted: false, lock: null, ...row };
    this.rows.set(pageId, full);
    return full;
  }

  device(): string {
    return this.storage.device;
  }

  /** Seals with whatever lock the page has when a file is encoded, as the real page codec does. */
  pageCodec(pageId: string): FileCodec {
    const codec = new FakeLockCodec(this.openLocks);
    return {
      decode: (bytes) => codec.decode(bytes),
      encode: (meta, payload) => {
        codec.sealWith = this.pageLock(pageId);
        return codec.encode(meta, payload);
      },
    };
  }

  lockCodec(lockId: string): FileCodec {
    return new FakeLockCodec(this.openLocks, lockId);
  }

  isFrozen(): boolean {
    return this.frozen;
  }

  reportProblem(problem: unknown): void {
    this.problems.push(problem === null ? null : problem instanceof Error ? problem.message : String(problem));
  }

  pageRow(pageId: string): PageRow | null {
    return this.rows.get(pageId) ?? null;
  }

  async touchContent(pageId: string, stickyCount: number, at: string): Promise<void> {
    const row = this.rows.get(pageId);
    if (!row) return;
    row.stickyCount = stickyCount;
    row.contentUpdatedAt = at;
    this.touches.push({ pageId, stickyCount, at });
  }

  snapshot(pageId: string, doc: Y.Doc, title: string): Promise<unknown> {
    return this.history.snapshot(pageId, doc, title);
  }

  restorableTitle(pageId: string): string | null {
    const row = this.rows.get(pageId);
    return row && !row.deleted ? row.title : null;
  }

  withPage<T>(pageId: string, action: (page: LivePage) => Promise<T>): Promise<T> {
    return this.pages.withPage(pageId, action);
  }

  livePage(pageId: string): LivePage | undefined {
    return this.pages.get(pageId);
  }

  /** A new listing each time: nothing checked against an earlier one is trusted. */
  async listPages(): Promise<PagesListing> {
    return new PagesListing(await this.storage.list(PAGES_DIR, true));
  }

  pageLock(pageId: string): string | null {
    return this.rows.get(pageId)?.lock ?? null;
  }

  async markImages(add: Record<string, string>, remove: string[]): Promise<void> {
    for (const id of remove) this.sealedImages.delete(id);
    for (const [id, lock] of Object.entries(add)) this.sealedImages.set(id, lock);
  }
}
