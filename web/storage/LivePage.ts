import type * as Y from 'yjs';
import { ApiError } from './ApiError';
import { DeviceFileDoc } from './DeviceFileDoc';
import type { FileCodec } from './FileCodec';
import type { FolderStorage, StorageEntry } from './FolderStorage';
import { PAGES_DIR } from './folderLayout';
import { markOpening, OPENING_MARKS } from './openingMarks';
import { countStickyNotes, pageStickyList } from './PageSummary';

/** Save state shown to the user. */
export type PageState = 'loading' | 'saving' | 'saved' | 'error';

/** A page's record in the notes tree, as far as an open page needs it. */
export interface PageRow {
  title: string;
  stickyCount: number;
}

/** What an open page needs of the notes service that holds it. */
export interface PageHost {
  readonly storage: FolderStorage;
  /** Completes when the service has started; pages load only after it. */
  readonly ready: Promise<unknown>;
  /** This device's id. */
  device(): string;
  /**
   * The codec of the page's files. A page keeps the codec it got when it opened, so the codec
   * must look the page's lock up whenever it encodes (a lock can be set while the page is open).
   */
  pageCodec(pageId: string): FileCodec;
  /** While frozen (a folder switch is under way) no page is written. */
  isFrozen(): boolean;
  /** Reports a failure to the user, or clears it with null. */
  reportProblem(problem: unknown): void;
  /** The page's tree record, or null when the tree no longer lists it. */
  pageRow(pageId: string): PageRow | null;
  /** Stores the page's sticky count and content time (ISO text) in the tree. */
  touchContent(pageId: string, stickyCount: number, at: string): Promise<void>;
  /** Takes an automatic (not forced) history snapshot of the page. */
  snapshot(pageId: string, doc: Y.Doc, title: string): Promise<unknown>;
  /**
   * The files of the page folder `dir` from a listing recent enough to load from, or null to
   * list the folder. Such a listing may miss a change made since: the host must merge open pages
   * with a fresh listing soon after.
   */
  recentFiles?(dir: string): StorageEntry[] | null;
  /**
   * The page's own file did not decode and was copied to `aside`: merge into `doc` what else still
   * holds its content (the page's history), and tell the user. Runs before anything saves.
   */
  ownFileSetAside?(pageId: string, doc: Y.Doc, aside: string): Promise<void>;
}

/** Delay after the last change before a save. */
export const SAVE_DELAY_MS = 700;
/** Longest a change waits for its save while the user keeps typing. */
export const SAVE_MAX_WAIT_MS = 4000;
/** Delay between retries of a failed save. */
export const SAVE_RETRY_MS = 3000;
/** Least time between two unforced content touches of the tree. */
export const TOUCH_INTERVAL_MS = 60_000;

/** Message of a page that cannot be opened because its section's lock is closed. */
export const LOCKED_PAGE_MESSAGE = 'Bu sayfa kilitli bir bölümde; önce bölümün kilidini aç.';

/** The failure of an operation that would change a page whose save is blocked by a sealed file. */
export function lockedPageError(): ApiError {
  return new ApiError(423, 'kilitli', LOCKED_PAGE_MESSAGE);
}

/**
 * The failure of an operation that would change a page whose own file on this device exists but
 * does not read: saving would replace what that file holds.
 */
export function unreadOwnFileError(reason: Error): ApiError {
  return new ApiError(423, 'okunamadi', `Bu sayfanın bu cihazdaki dosyası okunamadığı için değişiklikler kaydedilmiyor: ${reason.message}`);
}

/** The failure of a flush that left edits of `pages` pages unwritten in memory. */
export function unsavedEditsError(pages: number): ApiError {
  return new ApiError(409, 'kaydedilmedi', `Kaydedilemeyen değişiklikler var (${pages} sayfa).`);
}

/**
 * An open page: its document merged from every device's file, saved 700 ms after the last
 * change but no later than 4 s after the first unsaved one, with failed saves retried every 3 s.
 * Reference-counted: the last {@link release} flushes it and closes the file.
 *
 * The load starts at construction; {@link loaded} settles with it. A page with a file sealed
 * under a lock this device cannot open is loaded read-only ({@link blockedReason}) with the text of
 * the files that did open: it cannot be saved without that file's part. Edits made before such a
 * file arrived stay in memory, the page stays live even when released, and they are saved as soon
 * as the block lifts (the lock opens, or the file changes or goes away). A page whose own file
 * exists but fails to read is held the same way until a later poll reads it.
 */
export class LivePage {
  readonly pageId: string;
  readonly file: DeviceFileDoc;
  readonly loaded: Promise<void>;
  refs = 0;
  editedAt = 0;
  touchedAt = 0;
  dirtySince = 0;
  private currentState: PageState = 'loading';
  private loadedOk = false;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private releasing = false;
  /** The last flush failed; its retry timer is running. */
  private failing = false;
  /** Released while its save was failing: close once a retry has saved it. */
  private closeWhenSaved = false;
  private readonly listeners = new Set<(state: PageState) => void>();

  constructor(
    pageId: string,
    private readonly host: PageHost,
    private readonly onClosed: (page: LivePage) => void,
  ) {
    this.pageId = pageId;
    this.file = new DeviceFileDoc({
      storage: host.storage,
      dir: `${PAGES_DIR}/${pageId}`,
      device: () => host.device(),
      codec: host.pageCodec(pageId),
      onOwnSetAside: async (aside) => {
        await host.ownFileSetAside?.(pageId, this.file.doc, aside);
      },
    });
    this.loaded = this.load();
    // Holders that never wait for the load must not surface an unhandled rejection.
    this.loaded.catch(() => undefined);
  }

  get doc(): Y.Doc {
    return this.file.doc;
  }

  get state(): PageState {
    return this.currentState;
  }

  get isLoaded(): boolean {
    return this.loadedOk;
  }

  /**
   * Why the page is read-only: its own file does not read, or it holds a file sealed with a lock
   * that is not open; else null.
   */
  get blockedReason(): string | null {
    return this.loadedOk && this.file.blocked ? this.blockError().message : null;
  }

  /** The failure of a change that a blocked save could not write. */
  blockError(): ApiError {
    const unread = this.file.ownReadFailure;
    return unread === null ? lockedPageError() : unreadOwnFileError(unread);
  }

  /** Edits that could not be written (a failing or blocked save) are held in memory. */
  get holdsUnsavedEdits(): boolean {
    return this.loadedOk && this.file.dirty && (this.failing || this.file.blocked);
  }

  /** Calls `listener` on every change of {@link state} or of {@link blockedReason}; answers its removal. */
  subscribe(listener: (state: PageState) => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  /** Adds one holder. */
  retain(): void {
    this.refs++;
    this.closeWhenSaved = false;
  }

  private setState(state: PageState): void {
    if (state === this.currentState) return;
    this.currentState = state;
    this.notify();
  }

  private notify(): void {
    for (const listener of [...this.listeners]) listener(this.currentState);
  }

  private async load(): Promise<void> {
    try {
      await this.host.ready;
      // A listing the service made moments ago saves a round trip to the shell before the first read.
      const dir = this.file.dir;
      const files = this.host.recentFiles?.(dir) ?? (await this.host.storage.list(dir));
      markOpening(OPENING_MARKS.listed);
      await this.file.load(files, async () => markOpening(OPENING_MARKS.read));
      markOpening(OPENING_MARKS.merged);
    } catch (error) {
      this.setState('error');
      this.host.reportProblem(error);
      throw error;
    }
    this.loadedOk = true;
    this.file.onDirty = () => this.schedule();
    this.file.onBlocked = (blocked) => {
      const state = this.currentState;
      if (blocked) this.showBlock();
      else void this.flush();
      // Holders learn that the page turned read-only or editable even when the state stays.
      if (this.currentState === state) this.notify();
    };
    if (this.file.blocked) this.showBlock();
    else if (this.file.dirty) this.schedule();
    else this.setState('saved');
  }

  /** Shows the page as not saving, and tells the user why. */
  private showBlock(): void {
    this.clearTimer();
    this.setState('error');
    this.host.reportProblem(this.blockError());
  }

  private clearTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  private schedule(): void {
    const now = Date.now();
    this.editedAt = now;
    if (this.dirtySince === 0) this.dirtySince = now;
    if (this.file.blocked) {
      this.showBlock();
      return;
    }
    this.setState('saving');
    this.clearTimer();
    const delay = Math.max(0, Math.min(SAVE_DELAY_MS, this.dirtySince + SAVE_MAX_WAIT_MS - now));
    this.timer = setTimeout(() => void this.flush(), delay);
  }

  /**
   * Saves now if there is something to save. Never fails: a failed save shows `error`, is
   * reported to the user and retried every 3 s until it succeeds.
   */
  async flush(): Promise<void> {
    this.clearTimer();
    if (!this.loadedOk || this.host.isFrozen()) return;
    try {
      const wrote = await this.file.save();
      if (!wrote && this.file.blocked) {
        // Nothing is lost: the edits wait in the document until the block lifts.
        this.showBlock();
        return;
      }
      this.dirtySince = 0;
      if (wrote) await this.afterSave();
      this.host.reportProblem(null);
      this.failing = false;
      if (!this.file.dirty) this.setState('saved');
    } catch (error) {
      this.failing = true;
      this.setState('error');
      this.host.reportProblem(error);
      if (this.timer === null) this.timer = setTimeout(() => void this.flush(), SAVE_RETRY_MS);
      return;
    }
    if (this.closeWhenSaved && this.refs === 0) {
      this.closeWhenSaved = false;
      await this.touchContent(true).catch(() => undefined);
      await this.close();
    }
  }

  private async afterSave(): Promise<void> {
    await this.touchContent(false);
    const row = this.host.pageRow(this.pageId);
    if (!row) return;
    try {
      await this.host.snapshot(this.pageId, this.doc, row.title);
    } catch (error) {
      console.warn('[yerel] geçmiş kopyası alınamadı:', error);
    }
  }

  /**
   * Brings the tree's sticky count and content time up to date with this page, without writing
   * the tree on every save: the count whenever it differs, the time when forced or a minute after
   * the last touch.
   */
  async touchContent(force: boolean): Promise<void> {
    if (!this.loadedOk || this.editedAt === 0) return;
    const row = this.host.pageRow(this.pageId);
    if (!row) return;
    const count = countStickyNotes(pageStickyList(this.doc));
    const now = Date.now();
    const due = this.editedAt > this.touchedAt && (force || now - this.touchedAt >= TOUCH_INTERVAL_MS);
    if (count === row.stickyCount && !due) return;
    await this.host.touchContent(this.pageId, count, new Date(this.editedAt).toISOString());
    this.touchedAt = Math.max(this.editedAt, now);
  }

  /**
   * Drops one holder. The last one flushes the page and closes its file, unless someone took the
   * page again meanwhile. A page whose save is failing or blocked stays live and keeps its edits,
   * and closes after the first save that writes them: closing it at once would drop them.
   */
  async release(): Promise<void> {
    if (this.refs > 0) this.refs--;
    if (this.refs > 0 || this.releasing) return;
    this.releasing = true;
    try {
      await this.loaded.catch(() => undefined);
      await this.flush();
      await this.touchContent(true).catch(() => undefined);
      if (this.refs > 0) return;
      if (this.holdsUnsavedEdits) {
        this.closeWhenSaved = true;
        return;
      }
      await this.close();
    } finally {
      this.releasing = false;
    }
  }

  private async close(): Promise<void> {
    this.clearTimer();
    this.onClosed(this);
    await this.file.close();
  }

  /** Ends the page without saving (its files were purged). */
  discard(): void {
    this.closeWhenSaved = false;
    this.clearTimer();
    this.file.discard();
  }
}
