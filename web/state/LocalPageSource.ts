import type * as Y from 'yjs';
import { DocPageSource } from './PageSource';
import type { SaveState } from './types';

/** The parts of an open page that a page source uses. */
export interface OpenPage {
  readonly doc: Y.Doc;
  readonly state: 'loading' | 'saving' | 'saved' | 'error';
  readonly isLoaded: boolean;
  /** Why the page takes no edits, or null. */
  readonly blockedReason: string | null;
  readonly loaded: Promise<void>;
  subscribe(listener: (state: 'loading' | 'saving' | 'saved' | 'error') => void): () => void;
  release(): Promise<void> | void;
}

/** Opens pages of the local notes service (reference-counted; each open is released once). */
export interface PageOpener {
  open(pageId: string): OpenPage;
}

/**
 * A page source over the local notes service: it holds the page open, reports `ready` once the
 * page loaded, the page's own save state and why it is read-only, and releases the page when
 * destroyed.
 */
export class LocalPageSource extends DocPageSource {
  private readonly stopListening: () => void;

  constructor(
    pageId: string,
    private readonly page: OpenPage,
  ) {
    super(pageId, page.doc);
    this.stopListening = page.subscribe(() => this.refresh());
    // Whether the load succeeds or not, the source shows how it ended.
    page.loaded.then(
      () => this.refresh(),
      () => this.refresh(),
    );
    this.refresh();
  }

  static open(opener: PageOpener, pageId: string): LocalPageSource {
    return new LocalPageSource(pageId, opener.open(pageId));
  }

  protected ready(): boolean {
    return this.page.isLoaded;
  }

  protected saveState(): SaveState {
    return this.page.state;
  }

  protected readOnlyReason(): string | null {
    return this.page.blockedReason;
  }

  protected close(): void {
    this.stopListening();
    void this.page.release();
  }
}
