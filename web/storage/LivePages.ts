import { LivePage, type PageHost } from './LivePage';

/**
 * The open pages of a notes service, one {@link LivePage} per page id (compared
 * case-insensitively). A page leaves the set when its last holder released it.
 */
export class LivePages {
  private readonly pages = new Map<string, LivePage>();

  constructor(private readonly host: PageHost) {}

  /** The page's live object, created (and its load started) when not live; adds one holder. */
  open(pageId: string): LivePage {
    const key = pageId.toLowerCase();
    let page = this.pages.get(key);
    if (!page) {
      page = new LivePage(pageId, this.host, (closed) => {
        if (this.pages.get(key) === closed) this.pages.delete(key);
      });
      this.pages.set(key, page);
    }
    page.retain();
    return page;
  }

  /**
   * Opens the page, waits for its load, runs `action` and releases the page even when it fails.
   * A page whose save is blocked refuses with 423: what the action changed could not be saved.
   */
  async withPage<T>(pageId: string, action: (page: LivePage) => Promise<T> | T): Promise<T> {
    const page = this.open(pageId);
    try {
      await page.loaded;
      if (page.blockedReason !== null) throw page.blockError();
      return await action(page);
    } finally {
      await page.release();
    }
  }

  /** The live page of `pageId`, if any. */
  get(pageId: string): LivePage | undefined {
    return this.pages.get(pageId.toLowerCase());
  }

  /** Every live page. */
  all(): LivePage[] {
    return [...this.pages.values()];
  }

  /**
   * Saves every live page in turn and forces its content touch (a failing touch is ignored);
   * answers the pages that still hold edits they could not write.
   */
  async flushAll(): Promise<LivePage[]> {
    for (const page of this.all()) {
      await page.flush();
      await page.touchContent(true).catch(() => undefined);
    }
    return this.all().filter((page) => page.holdsUnsavedEdits);
  }

  /** Discards and forgets the page (its files were removed for good). */
  discard(pageId: string): void {
    const key = pageId.toLowerCase();
    const page = this.pages.get(key);
    if (!page) return;
    page.discard();
    this.pages.delete(key);
  }
}
