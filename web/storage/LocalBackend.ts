import type * as Y from 'yjs';
import { exportAll, type BackupDocument } from './backupExport';
import { importBatch } from './backupImport';
import { DeviceFileDoc } from './DeviceFileDoc';
import { takeEarlyKeptTree, type EarlyKeptTree } from './EarlyAnswers';
import { plainCodec, type FileCodec } from './FileCodec';
import { HISTORY_DIR, MARKER_PATH, PAGES_DIR, README_PATH, TREE_DIR } from './folderLayout';
import { MARKER_BYTES, README_BYTES } from './folderMarker';
import type { FolderStorage, StorageEntry, StorageInfo } from './FolderStorage';
import { setBackendFactory, type LocalService } from './getBackend';
import { idlePause } from './idlePause';
import { nextTurn } from './nextTurn';
import { ImageStore, type ImageData, type ImageFiles, type ImageHost } from './ImageStore';
import { openSummaryStore } from './indexedSummaryStore';
import { openKeptTreeStore, type KeptTreeStore } from './indexedTreeStore';
import { KeptTree, type KeepOutcome } from './KeptTree';
import { Keyring } from './Keyring';
import { unsavedEditsError, type LivePage, type PageHost, type PageRow } from './LivePage';
import { LivePages } from './LivePages';
import { localAuth } from './localAuth';
import type { AuthMe } from './apiRoutes';
import type { LockRecord } from './lockBookkeeping';
import { keylessKeyring, type LockKeyring } from './LockKeyring';
import { DEFAULT_LOCK_ITERATIONS } from './lockKeys';
import { NotesTree } from './NotesTree';
import { PageHistory, type HistoryHost, type PageVersion } from './PageHistory';
import { PagePoll } from './PagePoll';
import type { PagesListing } from './PagesListing';
import { PageSummaries, type SummaryHost } from './PageSummaries';
import type { PageSummary, StickySummary } from './PageSummary';
import { pageCodec } from './pageCodec';
import { RecentListingStorage } from './RecentListingStorage';
import { beginRestoreJournal, endRestoreJournal, restorePlanOf } from './restoreJournal';
import { routeRequest } from './routeRequest';
import { SectionLocks } from './SectionLocks';
import { Settler } from './Settler';
import { markSearch, SEARCH_MARKS, SUMMARY_MARKS } from './searchMarks';
import { markStartupStep } from './startupMarks';
import { searchPages, TitleFolds, type SearchAnswer } from './searchPages';
import { pageSetAsideNotice, treeSetAsideNotice } from './setAsideNotices';
import { SummaryIndexer } from './SummaryIndexer';
import { WELCOME_NOTEBOOK, WELCOME_PAGE, WELCOME_SECTIONS } from './seedOperations';
import type { OpenedSummaryStore } from './SummaryStore';
import { isoNow, type PageView } from './TreeCore';
import type { TrashRow } from './trashOperations';
import { unreadTreeFileError } from './treeErrors';
import type { TreeView } from './treeView';
import { undoUnfinishedRestore } from './undoRestore';
import { sameId } from './uuid';
import { writeWelcomePage } from './welcomePage';

/** How a {@link LocalBackend} is set up. */
export interface LocalBackendOptions {
  /** Polling interval in milliseconds; 0 turns polling off. Default 5000. */
  pollMs?: number;
  /** PBKDF2 iterations for new and changed section passwords. Default 600000. */
  lockIterations?: number;
  /** Application name written into backups. Default "Kavrak". */
  appName?: string;
}

/** Builds the key ring of a service over the tree's current lock records. */
export type KeyringFactory = (records: () => LockRecord[]) => LockKeyring;

/** Opens where the summaries of the notes folder `folder` are kept across restarts (null: nowhere). */
export type SummaryStoreOpener = (folder: string) => Promise<OpenedSummaryStore | null>;

/** Where tree listings are kept across restarts: how to open it (null: nowhere), and its early read if any. */
export interface KeptTreeOpener {
  open: () => Promise<KeptTreeStore | null>;
  early: Promise<EarlyKeptTree | null> | null;
}

/** What the interface can show before the tree document is applied: who uses it and the kept tree. */
export interface KeptStart {
  me: AuthMe;
  tree: TreeView;
}

/** A page of the board: its stickies. */
export interface BoardPage {
  id: string;
  title: string;
  sectionId: string;
  stickies: StickySummary[];
}

/** A trash row with the beginning of the page's text. */
export interface TrashListing extends TrashRow {
  excerpt: string;
}

/** The storage's facts with counts of pages and images. */
export interface LocalInfo extends StorageInfo {
  pages: number;
  images: number;
  imageBytes: number;
}

/** Board pages answered at most. */
export const BOARD_LIMIT = 200;
const EXCERPT_LENGTH = 140;
/** How much older than the polling interval the poll's listing of the pages folder may be to be used again. */
const LISTING_SLACK_MS = 1000;
/**
 * For this long after a search, and after start-up, a poll lists the pages folder again in the
 * background, so that the next search finds a listing it may trust instead of waiting for one
 * (0.3–1 s on 10,000 pages). Otherwise an idle poll lists nothing.
 */
const LISTING_WANTED_AFTER_SEARCH_MS = 60_000;
const LISTING_WANTED_AFTER_START_MS = 15_000;

/**
 * The notes service over the notes folder. Start-up ({@link ready}) writes the folder marker and
 * readme into a folder without a marker, loads the tree and seeds the welcome notebook into an
 * empty folder; then it polls the folder every 5 s (one poll at a time), merging what other
 * devices wrote into the tree and the open pages and dropping the files of purged pages. Every
 * request of the application goes through {@link handle}, the router.
 *
 * Sealing comes from the key ring it is built with: without one (the keyless default) no lock can
 * be set or opened and every section with a lock counts as closed.
 */
export class LocalBackend implements LocalService, PageHost, HistoryHost, SummaryHost, ImageHost {
  readonly storage: FolderStorage;
  readonly options: Required<LocalBackendOptions>;
  readonly ready: Promise<void>;
  readonly keyring: LockKeyring;
  readonly pages = new LivePages(this);
  readonly history = new PageHistory(this);
  /** Summaries of pages, cached by the signature of their files. */
  readonly index = new PageSummaries(this);
  /** Builds the missing summaries in the background, when they are kept across restarts. */
  private readonly indexer: SummaryIndexer | null;
  private readonly pagePoll = new PagePoll(this);
  readonly images = new ImageStore(this);
  /** The settle passes that bring stored files and texts in line with the locks. */
  readonly settler = new Settler(this);
  /** The lock operations of the requests. */
  readonly locks = new SectionLocks(this);
  private started: { info: StorageInfo; tree: NotesTree } | null = null;
  /** What the start-up has to tell the user once (a killed restore it removed), or null. */
  startNotice: string | null = null;
  private frozen = false;
  private stopped = false;
  private problem: string | null = null;
  private timer: ReturnType<typeof setInterval> | null = null;
  private running: Promise<void> | null = null;
  private readonly treeListeners = new Set<() => void>();
  private readonly problemListeners = new Set<(message: string | null) => void>();
  private readonly lockClosedListeners = new Set<(lockId: string) => void>();
  private readonly noticeListeners = new Set<(message: string) => void>();
  /** Every notice given so far: a listener that comes after start-up hears those of start-up too. */
  private readonly notices: string[] = [];
  private readonly titleFolds = new TitleFolds();
  private readonly listing: RecentListingStorage;
  /** Until when polls list the pages folder again (see {@link relistPages}). */
  private listingWantedUntil = 0;
  /** The kept summaries taken back and the missing ones built; null without a place to keep them. */
  indexed: Promise<void> | null = null;
  /**
   * The tree listing kept from an earlier run, when the tree files are still exactly those it was
   * built from; settles before the tree document is applied (null when there is none, and when
   * the start-up fails first). Requests still wait for {@link ready}.
   */
  readonly keptStart: Promise<KeptStart | null>;
  private answerKept: (kept: KeptStart | null) => void = () => undefined;
  private readonly keptTree: KeptTree | null;

  /**
   * `openSummaries`, when given, keeps page summaries across restarts; they are then taken back
   * after start-up and the missing ones built while the page is idle.
   */
  constructor(
    storage: FolderStorage,
    options: LocalBackendOptions = {},
    keyring: KeyringFactory = () => keylessKeyring,
    private readonly openSummaries: SummaryStoreOpener | null = null,
    openKeptTree: KeptTreeOpener | null = null,
  ) {
    this.listing = new RecentListingStorage(storage);
    this.storage = this.listing;
    this.options = { pollMs: options.pollMs ?? 5000, lockIterations: options.lockIterations ?? DEFAULT_LOCK_ITERATIONS, appName: options.appName ?? 'Kavrak' };
    this.keyring = keyring(() => (this.started ? this.started.tree.locks() : []));
    this.keptTree = openKeptTree ? new KeptTree(openKeptTree.open, openKeptTree.early) : null;
    this.indexer = openSummaries
      ? new SummaryIndexer(
          this.index,
          { records: () => this.tree.records(), halted: () => this.stopped || this.frozen },
          { now: () => performance.now(), pause: nextTurn },
        )
      : null;
    this.keptStart = new Promise((resolve) => (this.answerKept = resolve));
    this.ready = this.start();
    // Whoever needs the start-up waits for it and sees its failure; nobody else must.
    this.ready.then(
      () => this.answerKept(null),
      () => this.answerKept(null),
    );
  }

  private async start(): Promise<void> {
    const info = await this.storage.info();
    // Asked before the kept summaries, which come back in large reads from the same storage.
    this.keptTree?.fetch(info.folder);
    // Kept summaries take a while to come back on thousands of pages: they are read while the
    // tree loads, so that they are there when the first search is asked.
    const openingSummaries = this.openSummaries?.(info.folder);
    openingSummaries?.catch(() => undefined);
    const listing = await this.storage.list(TREE_DIR);
    const file = new DeviceFileDoc({
      storage: this.storage,
      dir: TREE_DIR,
      device: info.device,
      codec: plainCodec,
      onOwnSetAside: async (aside) => this.notice(treeSetAsideNotice(aside, info.folder)),
    });
    const answer = (tree: TreeView | null) => this.answerKept(tree && { me: localAuth(info.device, this.keyring.canLock), tree });
    await file.load(listing, this.keptTree?.offer(info.folder, info.device, listing, answer));
    markStartupStep('tree-merged');
    const tree = new NotesTree(file);
    this.watchTreeFile(tree);
    tree.setKeyring(this.keyring);
    this.started = { info, tree };
    // An own file kept aside is replaced now by the tree rebuilt from the other devices' files.
    if (file.dirty) await tree.save().catch((error) => this.reportProblem(error));
    if (this.keptTree && !this.stopped) this.keptTree.follow(this);
    // A marker that exists but does not read is left alone, like one that reads.
    const marker = await this.storage.read(MARKER_PATH).catch(() => MARKER_BYTES);
    if (marker === null) {
      await this.storage.write(MARKER_PATH, MARKER_BYTES);
      await this.storage.write(README_PATH, README_BYTES);
    }
    this.startNotice = await undoUnfinishedRestore(this).catch((error: unknown) => {
      console.warn('[yerel] yarım kalan geri yükleme temizlenemedi:', error);
      return null;
    });
    // Files that exist but do not read are someone's notes: never seed over them.
    if (tree.isEmpty() && listing.length === 0) await this.seed();
    void this.settler.run().catch(() => undefined);
    if (openingSummaries) this.indexed = this.buildIndex(openingSummaries).catch((error) => console.warn('[yerel] özet dizini kurulamadı:', error));
    this.listingWantedUntil = Date.now() + LISTING_WANTED_AFTER_START_MS;
    if (this.options.pollMs > 0 && !this.stopped) {
      this.timer = setInterval(() => void this.runPoll().catch(() => undefined), this.options.pollMs);
    }
  }

  /** Tells the user while the tree's saves wait for its own file to read, and saves once it does. */
  private watchTreeFile(tree: NotesTree): void {
    const show = () => this.reportProblem(tree.file.ownReadFailure && unreadTreeFileError(tree.file.ownReadFailure));
    tree.file.onBlocked = (blocked) => {
      show();
      if (!blocked) void tree.save().catch((error) => this.reportProblem(error));
    };
    if (tree.file.blocked) show();
  }

  /** Takes back the kept summaries, then builds the missing ones in idle slices. */
  private async buildIndex(opening: Promise<OpenedSummaryStore | null>): Promise<void> {
    // The listing the summaries are checked against, asked for while they are still read back.
    this.listPages().then(() => markSearch(SUMMARY_MARKS.listed), () => undefined);
    await this.index.restore(opening);
    await idlePause();
    // Titles are folded once, here rather than in the first search, which may come before the
    // missing summaries are built.
    for (const page of this.tree.activePages()) this.titleFolds.fold(page.id, page.title);
    await idlePause();
    await this.indexer?.start();
  }

  private async seed(): Promise<void> {
    const tree = this.tree;
    const notebook = await tree.createNotebook({ name: WELCOME_NOTEBOOK });
    const sections = [];
    for (const { name, color } of WELCOME_SECTIONS) sections.push(await tree.createSection({ notebookId: notebook.id, name, color }));
    const page = await tree.createPage({ sectionId: sections[0].id, title: WELCOME_PAGE });
    const file = new DeviceFileDoc({ storage: this.storage, dir: `${PAGES_DIR}/${page.id}`, device: this.device(), codec: plainCodec });
    writeWelcomePage(file.doc);
    try {
      await file.save();
    } finally {
      await file.close();
    }
    const summary = (await this.index.summaries([page.id])).get(page.id);
    const at = isoNow();
    await tree.touchContent(page.id, summary?.stickyCount ?? 0, at);
    await tree.markSeed(notebook.id, page.id, this.device(), at);
  }

  private get state(): { info: StorageInfo; tree: NotesTree } {
    if (!this.started) throw new Error('Yerel not servisi henüz açılmadı.');
    return this.started;
  }

  /** The storage's facts; available once started. */
  get info(): StorageInfo {
    return this.state.info;
  }

  /** The notes tree; available once started. */
  get tree(): NotesTree {
    return this.state.tree;
  }

  /** This device's id. */
  device(): string {
    return this.state.info.device;
  }

  // Listeners and problems.

  /** Calls `listener` whenever a poll or a lock operation changed the tree; answers its removal. */
  onTreeChange(listener: () => void): () => void {
    this.treeListeners.add(listener);
    return () => void this.treeListeners.delete(listener);
  }

  /** Calls `listener` with each new problem message, or null once it cleared; answers its removal. */
  onProblem(listener: (message: string | null) => void): () => void {
    this.problemListeners.add(listener);
    return () => void this.problemListeners.delete(listener);
  }

  /** Calls `listener` with the id of each lock that closes; answers its removal. */
  onLockClosed(listener: (lockId: string) => void): () => void {
    this.lockClosedListeners.add(listener);
    return () => void this.lockClosedListeners.delete(listener);
  }

  /** Sets the current problem to the failure's message (null clears it); listeners hear only changes. */
  reportProblem(problem: unknown): void {
    const message = problem === null ? null : problem instanceof Error ? problem.message : String(problem);
    if (message === this.problem) return;
    this.problem = message;
    for (const listener of [...this.problemListeners]) listener(message);
  }

  /**
   * Calls `listener` with every notice for the user (a damaged file kept aside), those given
   * before it came first; answers its removal.
   */
  onNotice(listener: (message: string) => void): () => void {
    for (const message of this.notices) listener(message);
    this.noticeListeners.add(listener);
    return () => void this.noticeListeners.delete(listener);
  }

  /** Tells the user something they should know that is not a failure of what they asked for. */
  notice(message: string): void {
    this.notices.push(message);
    for (const listener of [...this.noticeListeners]) listener(message);
  }

  /** Calls every tree listener. */
  notifyTree(): void {
    // The change may have put pages under a lock: their kept summaries go first.
    this.index.forgetLocked();
    for (const listener of [...this.treeListeners]) listener();
    // Pages may have come from another device: their summaries are built before anyone searches.
    if (this.indexer?.building === false && this.indexed) void this.indexer.start();
  }

  // Polling.

  /**
   * Runs one poll now; while one runs, answers that one instead of starting another. Whoever asks
   * (the sync engine, having brought files in) is owed searches that see what is on disk now:
   * the pages listing made before is not trusted from here on.
   */
  refresh(): Promise<void> {
    this.listing.forget();
    return this.runPoll();
  }

  private runPoll(): Promise<void> {
    if (!this.running) {
      this.running = this.poll().finally(() => {
        this.running = null;
      });
    }
    return this.running;
  }

  private async poll(): Promise<void> {
    await this.ready;
    if (this.frozen) return;
    const tree = this.tree;
    const locked = tree.maps.locks.size > 0;
    const sealedBefore = locked ? tree.sealedTexts().join('|') : '';
    const changed = await tree.file.load();
    if (tree.file.dirty) await tree.save().catch((error) => this.reportProblem(error));
    if (changed && locked) {
      await this.keyring.warm(tree.sealedTexts());
      if (tree.sealedTexts().join('|') !== sealedBefore) {
        // Rewrite the own tree file from the merged state at once, so that it keeps no text
        // another device has just sealed.
        tree.file.touch();
        await tree.save().catch(() => undefined);
      }
    }
    this.relistPages(changed);
    await this.pagePoll.run();
    await this.settler.run().catch((error) => console.warn('[yerel] kilit düzeni kurulamadı:', error));
    if (changed) this.notifyTree();
  }

  /** Keeps the tree's listing for the next start now; it is kept in the background after changes anyway. */
  keepTreeListing(): Promise<KeepOutcome> {
    return this.keptTree ? this.keptTree.keep(this) : Promise.resolve('unsure');
  }

  /** While frozen (the notes folder is being switched) no page is written by its timer and polls do nothing. */
  freeze(): void {
    this.frozen = true;
  }

  unfreeze(): void {
    this.frozen = false;
  }

  isFrozen(): boolean {
    return this.frozen;
  }

  /** Cancels polling. */
  stop(): void {
    this.stopped = true;
    this.keptTree?.stop();
    if (this.timer !== null) clearInterval(this.timer);
    this.timer = null;
  }

  // Pages, history, summaries, images.

  /**
   * Saves every open page, then the tree. Fails afterwards when some page still holds edits it
   * could not write (its save fails or is blocked), so that nobody leaves them behind unknowingly.
   */
  async flushAll(): Promise<void> {
    await this.ready;
    const held = await this.pages.flushAll();
    await this.tree.save();
    if (held.length > 0) throw unsavedEditsError(held.length);
  }

  /** The page's live object (created and loading when not live), with one more holder. */
  open(pageId: string): LivePage {
    return this.pages.open(pageId);
  }

  /** Opens the page, waits for its load, runs `action` and releases the page, also on failure. */
  withPage<T>(pageId: string, action: (page: LivePage) => Promise<T>): Promise<T> {
    return this.pages.withPage(pageId, action);
  }

  livePage(pageId: string): LivePage | undefined {
    return this.pages.get(pageId);
  }

  /**
   * A deep listing of the pages folder, kept current: the last one while it is trusted (younger than
   * the polling interval, and no refresh or changed tree since; see {@link relistPages}), with this
   * service's own writes since applied, else a new one.
   */
  listPages(): Promise<PagesListing> {
    const recent = this.recentPages();
    return recent ? Promise.resolve(recent) : this.listing.listPages();
  }

  /**
   * The files of the page folder `dir` in the last deep listing of the pages folder while it is
   * still trusted (see {@link listPages}), or null when there is none or it shows no file there.
   * A page loaded from it misses at most what changed since, which the next poll merges: that
   * poll lists the folder of every open page again.
   */
  recentFiles(dir: string): StorageEntry[] | null {
    const files = this.recentPages()?.folderFiles(dir);
    return files && files.length > 0 ? files : null;
  }

  /**
   * A poll does not list the pages folder itself. While a search is likely (shortly after one,
   * and after start-up), it begins a new listing, which takes the kept one's place once in and
   * tells which pages it changed; until then a search takes the kept one while it is young
   * enough, or waits for the new one. When the tree changed, another device has been at work and
   * its page files may have come too: no listing begun before is trusted from then on.
   */
  private relistPages(treeChanged: boolean): void {
    if (treeChanged) this.listing.forget();
    if (Date.now() < this.listingWantedUntil) this.listing.listPages().catch(() => undefined);
    else this.listing.forget();
  }

  private recentPages(): PagesListing | null {
    const pollMs = this.options.pollMs;
    return pollMs > 0 ? this.listing.recentPages(pollMs + LISTING_SLACK_MS) : null;
  }

  summaries(pageIds: Iterable<string>): Promise<Map<string, PageSummary>> {
    return this.index.summaries(pageIds);
  }

  snapshot(pageId: string, doc: Y.Doc, title: string, force = false): Promise<boolean> {
    return this.history.snapshot(pageId, doc, title, force);
  }

  versions(pageId: string): Promise<{ versions: PageVersion[] }> {
    return this.history.versions(pageId);
  }

  restoreVersion(pageId: string, versionId: string): Promise<{ ok: true }> {
    return this.history.restore(pageId, versionId);
  }

  upload(form: FormData | null | undefined, pageId?: string | null): Promise<{ id: string; url: string }> {
    return this.images.upload(form, pageId);
  }

  imageData(imageId: string): Promise<ImageData | null> {
    return this.images.imageData(imageId);
  }

  fileBytes(imageId: string): Promise<Uint8Array | null> {
    return this.images.fileBytes(imageId);
  }

  listImages(): Promise<ImageFiles> {
    return this.images.listImages();
  }

  /**
   * Removes the files of pages gone for good: their live page, cached summary and snapshot time
   * are dropped, and `sayfalar/<id>` and `gecmis/<id>` removed.
   */
  async dropFiles(ids: string[]): Promise<void> {
    for (const id of ids) {
      this.pages.discard(id);
      this.index.drop(id);
      this.history.forgetPage(id);
      await this.storage.remove(`${PAGES_DIR}/${id}`);
      await this.storage.remove(`${HISTORY_DIR}/${id}`);
    }
  }

  purgedIds(): string[] {
    return this.tree.purgedIds();
  }

  sealedImageIds(): string[] {
    return [...this.tree.sealedImages().keys()];
  }

  lockIds(): string[] {
    return this.tree.locks().map((record) => record.id);
  }

  isSealedImage(imageId: string): boolean {
    const id = imageId.toLowerCase();
    return this.sealedImageIds().some((sealed) => sealed.toLowerCase() === id);
  }

  /**
   * Removes this device's untouched welcome notebook (after a first sync brought other notes)
   * and its page's files; answers whether it did, and tells the tree listeners.
   */
  async dropPristineSeed(): Promise<boolean> {
    await this.ready;
    const ids = await this.tree.dropPristineSeed(this.device());
    if (ids.length === 0) return false;
    await this.dropFiles(ids);
    this.notifyTree();
    return true;
  }

  // What the hosts of pages, history, summaries and images need.

  pageCodec(pageId: string): FileCodec {
    return pageCodec(
      this.keyring,
      () => this.tree.pageLock(pageId),
      () => this.settler.addStrays([pageId]),
    );
  }

  /** The codec that writes sealed with `lockId` (plain for null) and opens whatever the key ring can. */
  lockCodec(lockId: string | null): FileCodec {
    return pageCodec(this.keyring, () => lockId);
  }

  lockIterations(): number {
    return this.options.lockIterations;
  }

  fileRewritten(before: StorageEntry, after: StorageEntry): void {
    this.history.dropHeaders(before.path);
    const [top, pageId] = before.path.split('/');
    if (top === PAGES_DIR) this.index.rewritten(pageId, before, after);
  }

  /** A lock closed: what was cached from its pages goes, and the lock-closed listeners hear of it. */
  lockClosed(lockId: string, pageIds: string[]): void {
    for (const id of pageIds) this.index.drop(id);
    this.history.dropHeaders();
    for (const listener of [...this.lockClosedListeners]) listener(lockId);
  }

  /**
   * Runs a change of sections or pages under the locks: pages whose lock changed become strays,
   * and a settle pass (with images) converts their files in the background; a name or title left
   * plain under a lock (a new or renamed sub-section) is sealed by a pass without images.
   */
  async reshaping<T>(change: () => Promise<T>): Promise<T> {
    await this.ready;
    const tree = this.tree;
    if (tree.maps.locks.size === 0) return change();
    const before = tree.lockedPages();
    const result = await change();
    const after = tree.lockedPages();
    const moved = [...before].filter(([id, lock]) => !sameId(after.get(id) ?? '', lock)).map(([id]) => id);
    for (const id of after.keys()) if (!before.has(id)) moved.push(id);
    if (moved.length > 0) {
      this.settler.addStrays(moved);
      this.settler.run(true).catch((error) => console.warn('[yerel] taşınan sayfa uydurulurken:', error));
    } else if (tree.misplacedTexts().length > 0) {
      this.settler.run().catch((error) => console.warn('[yerel] kilit düzeni kurulamadı:', error));
    }
    return result;
  }

  pageLock(pageId: string): string | null {
    return this.tree.pageLock(pageId);
  }

  async ownFileSetAside(pageId: string, doc: Y.Doc, aside: string): Promise<void> {
    await this.history.rebuild(pageId, doc).catch((error) => console.warn('[yerel] sayfa geçmişten kurulamadı:', pageId, error));
    this.notice(pageSetAsideNotice(this.pageRow(pageId)?.title ?? '', aside, this.info.folder));
  }

  pageRow(pageId: string): PageRow | null {
    const page = this.tree.records().page(pageId);
    return page ? { title: this.tree.pageTitle(page), stickyCount: page.stickyCount } : null;
  }

  restorableTitle(pageId: string): string | null {
    const page = this.tree.records().page(pageId);
    return page && page.deletedAt === null ? this.tree.pageTitle(page) : null;
  }

  touchContent(pageId: string, stickyCount: number, at: string): Promise<void> {
    return this.tree.touchContent(pageId, stickyCount, at);
  }

  markImages(add: Record<string, string>, remove: string[]): Promise<void> {
    return this.tree.markImages(add, remove);
  }

  // Listings.

  /**
   * Search over the active pages' titles, texts and stickies. While summaries are built in the
   * background, it answers at once from the pages whose summaries are at hand (every title is)
   * and says how many of the `total` active pages those are (`indexed`); asking again later finds
   * more. Without a background build it reads whatever is missing and answers for all.
   */
  async search(query: string): Promise<SearchAnswer> {
    markSearch(SEARCH_MARKS.asked);
    this.listingWantedUntil = Math.max(this.listingWantedUntil, Date.now() + LISTING_WANTED_AFTER_SEARCH_MS);
    await this.ready;
    const pages = this.tree.activePages();
    const ids = pages.map((page) => page.id);
    let summaries: Map<string, PageSummary>;
    let missing = 0;
    if (this.indexer) {
      ({ summaries, missing } = await this.index.atHand(ids));
      if (missing > 0) void this.indexer.start();
    } else {
      summaries = await this.index.summaries(ids);
    }
    const results = searchPages(query, pages, summaries, this.titleFolds);
    markSearch(SEARCH_MARKS.answered);
    return { results, indexed: pages.length - missing, total: pages.length };
  }

  /** Builds the summaries of the section `sectionId` (the one the user has open) before the others. */
  indexFirst(sectionId: string | null): void {
    this.indexer?.focusSection(sectionId);
  }

  /** The pages with sticky notes, most recently edited first, at most 200. */
  async board(): Promise<{ pages: BoardPage[] }> {
    await this.ready;
    const pages = this.tree
      .activePages()
      .filter((page) => page.stickyCount > 0)
      .sort((a, b) => {
        const x = a.contentUpdatedAt ?? '';
        const y = b.contentUpdatedAt ?? '';
        return x < y ? 1 : x > y ? -1 : 0;
      })
      .slice(0, BOARD_LIMIT);
    const summaries = await this.index.summaries(pages.map((page) => page.id));
    return {
      pages: pages.map((page: PageView) => ({ id: page.id, title: page.title, sectionId: page.sectionId, stickies: summaries.get(page.id)?.stickies ?? [] })),
    };
  }

  /** The trash, each page with the first 140 characters of its text. */
  async trash(): Promise<{ pages: TrashListing[] }> {
    await this.ready;
    const rows = this.tree.trash();
    const summaries = await this.index.summaries(rows.map((row) => row.id));
    return { pages: rows.map((row) => ({ ...row, excerpt: (summaries.get(row.id)?.text ?? '').slice(0, EXCERPT_LENGTH) })) };
  }

  /** Where the notes are, with the number of active pages and of image files and their size. */
  async localInfo(): Promise<LocalInfo> {
    await this.ready;
    const { plain, sealed } = await this.images.listImages();
    const files = [...plain.values(), ...sealed.values()];
    return {
      ...this.info,
      pages: this.tree.activePages().length,
      images: files.length,
      imageBytes: files.reduce((sum, entry) => sum + entry.size, 0),
    };
  }

  /** The backup document of everything in the tree view. */
  async exportAll(): Promise<BackupDocument> {
    await this.ready;
    return exportAll(this);
  }

  /**
   * Records that a restore of the body's plan (its new notebook, section and page ids) begins, so
   * that a start after the program was killed midway removes what it added.
   */
  async beginRestore(body: unknown): Promise<{ ok: true }> {
    await this.ready;
    await beginRestoreJournal(this.storage, this.device(), restorePlanOf(body));
    return { ok: true };
  }

  /** Records that the restore ended, in success or in a failure the user was told about. */
  async endRestore(): Promise<{ ok: true }> {
    await this.ready;
    await endRestoreJournal(this.storage, this.device());
    return { ok: true };
  }

  /** Stores one batch of a restored backup. */
  async importBatch(batch: unknown): ReturnType<typeof importBatch> {
    await this.ready;
    return importBatch(this, batch);
  }

  /** The request router: waits for start-up, then answers one request of the local vocabulary. */
  async handle(method: string, path: string, body?: unknown, form?: FormData): Promise<unknown> {
    await this.ready;
    return routeRequest(this, method, path, body, form);
  }
}

setBackendFactory(
  (storage, options) =>
    new LocalBackend(
      storage,
      options,
      (records) => new Keyring(records),
      typeof indexedDB === 'undefined' ? null : (folder) => openSummaryStore(indexedDB, folder),
      typeof indexedDB === 'undefined' ? null : { open: () => openKeptTreeStore(indexedDB), early: takeEarlyKeptTree() },
    ),
);
