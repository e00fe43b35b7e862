import type { ApiClient } from '../storage/ApiClient';
import { errorText } from '../storage/errorText';
import { markStartupStep } from '../storage/startupMarks';
import { nearestSurvivingNeighbour, rememberedPageOfSection, rememberedPageOfTopic, resolveAfterLoad } from './navigation';
import type { DriveService } from './DriveService';
import { PendingRenames } from './PendingRenames';
import type { PageSource } from './PageSource';
import { topSectionOf, topicOf } from './treeHelpers';
import * as locks from './lockActions';
import * as place from './placeActions';
import { quickNote } from './quickNote';
import * as tree from './treeActions';
import type { AppState, Dialog, PageStatus, SectionRow, ToastAction, TreeView, User } from './types';
import { defaultUiPrefs } from './types';
import { readUiPrefs, uiPrefsChanged, writeUiPrefs } from './uiPrefs';

/** The data interface as the store uses it: the request client's verbs, typed by the route table. */
export type Api = Pick<ApiClient, 'get' | 'post' | 'patch' | 'del'>;

export interface AppStoreDeps {
  api: Api;
  /** Connects the local notes service; run first by {@link AppStore.init}. */
  startLocal: (store: AppStore) => Promise<void>;
  /** Browser storage for preferences and the theme; absent in tests that do not need it. */
  storage?: Storage;
  /** The window's width, for the narrow-window rule of opening pages. */
  windowWidth?: () => number;
  /** The document root whose `data-theme` the theme follows. */
  root?: HTMLElement;
}

export const MAX_RECENT = 12;
export const MAX_TOASTS = 4;
const NARROW_WINDOW = 760;
/** How long a page loaded ahead of being opened (the pointer went down on it) waits to be opened. */
export const PREPARED_PAGE_MS = 3000;
const ERROR_TOAST_MS = 6000;
const INFO_TOAST_MS = 3200;

/** The state record's value before anything has happened. */
export function initialState(theme: 'light' | 'dark' = 'light'): AppState {
  return {
    authReady: false,
    bootError: null,
    user: null,
    features: { signup: true, google: false, password: true },
    treeLoaded: false,
    notebooks: [],
    sections: [],
    pages: [],
    drive: null,
    theme,
    dialog: null,
    toasts: [],
    pendingFocus: null,
    find: null,
    status: { saveState: 'idle', words: 0, savedAt: null },
    ...defaultUiPrefs(),
  };
}

type Listener = () => void;

/** Who is signed in, and what the data interface offers. */
export interface SignIn {
  user: User | null;
  features: Record<string, boolean>;
}
type PageSourceFactory = (userId: string, pageId: string) => PageSource;

/**
 * The application's one observable state record and its actions. The record is replaced as a
 * whole on every change and listeners are called synchronously; React reads it through
 * `useSyncExternalStore(store.subscribe, store.getState)`. Actions that call the data interface
 * show failures as error toasts and leave the state as it was, unless their doc says otherwise.
 */
export class AppStore {
  private state: AppState;
  private readonly listeners = new Set<Listener>();
  private readonly sources = new Map<string, PageSource>();
  /** Pages loaded ahead of being opened, with the timer that lets each go when it is not opened. */
  private readonly prepared = new Map<string, ReturnType<typeof setTimeout>>();
  private sourceFactory: PageSourceFactory | null = null;
  private toastSeq = 0;
  private dialogAnswer: ((value: unknown) => void) | null = null;
  private driveSync: { service: DriveService; stop: () => void } | null = null;
  readonly renames: PendingRenames;

  constructor(readonly deps: AppStoreDeps) {
    const theme = deps.root?.getAttribute('data-theme') === 'dark' ? 'dark' : 'light';
    this.state = initialState(theme);
    this.renames = new PendingRenames(async (pageId, title) => {
      try {
        await deps.api.patch(`/api/pages/${pageId}`, { title });
      } catch (error) {
        this.toast(errorText(error), 'error');
      }
    });
  }

  // --- the record -------------------------------------------------------------------

  readonly getState = (): AppState => this.state;

  readonly subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** Replaces the record with `patch` laid over it and notifies; persists changed preferences. */
  set(patch: Partial<AppState>): void {
    const before = this.state;
    this.state = { ...before, ...patch };
    if (this.state.user && uiPrefsChanged(before, this.state)) {
      writeUiPrefs(this.deps.storage, this.state.user.id, this.state);
    }
    for (const listener of [...this.listeners]) listener();
  }

  // --- page sources -------------------------------------------------------------------

  /** Sets how page sources are made; the local start-up does this before any page opens. */
  setPageSourceFactory(factory: PageSourceFactory): void {
    this.sourceFactory = factory;
  }

  /** The registered source of a page, or a new one from the factory. */
  pageSourceFor(userId: string, pageId: string): PageSource {
    let source = this.sources.get(pageId);
    if (!source) {
      if (!this.sourceFactory) throw new Error('Sayfa kaynağı hazır değil.');
      source = this.sourceFactory(userId, pageId);
      this.sources.set(pageId, source);
    }
    return source;
  }

  /**
   * Starts loading a page's source now, before a view asks for it. Answers the source when a new
   * one was made, else null. A page that cannot be loaded is left to its view, which shows that it
   * cannot open.
   */
  private loadAhead(pageId: string): PageSource | null {
    const user = this.state.user;
    if (!user || this.sources.has(pageId) || !this.sourceFactory) return null;
    try {
      return this.pageSourceFor(user.id, pageId);
    } catch {
      return null;
    }
  }

  /**
   * Loads the page `pageId` ahead of its being chosen (the pointer went down on it, and the click
   * follows as it comes up). Unless it is opened within {@link PREPARED_PAGE_MS}, its source is
   * released again. Answers the source it made, or null when the page has one already or none
   * can be made.
   */
  preparePage(pageId: string): PageSource | null {
    const source = this.state.pages.some((p) => p.id === pageId) ? this.loadAhead(pageId) : null;
    if (!source) return null;
    const timer = setTimeout(() => {
      this.prepared.delete(pageId);
      if (this.state.activePageId !== pageId && !this.state.recent.includes(pageId)) this.releasePageSource(pageId);
    }, PREPARED_PAGE_MS);
    this.prepared.set(pageId, timer);
    return source;
  }

  /** {@link preparePage} for the page that choosing the topic `id` would open. */
  prepareTopic(id: string): PageSource | null {
    return this.preparePage(this.topicTarget(id));
  }

  /** Destroys and forgets a page's source. */
  releasePageSource(pageId: string): void {
    const prepared = this.prepared.get(pageId);
    if (prepared !== undefined) clearTimeout(prepared);
    this.prepared.delete(pageId);
    const source = this.sources.get(pageId);
    if (!source) return;
    this.sources.delete(pageId);
    source.destroy();
  }

  releasePageSources(pageIds: Iterable<string>): void {
    for (const id of pageIds) this.releasePageSource(id);
  }

  /** Destroys and forgets every page source (their service is gone). */
  releaseAllPageSources(): void {
    this.releasePageSources([...this.sources.keys()]);
  }

  // --- start-up and tree -----------------------------------------------------------------

  /** Connects the local service, signs in the device user and loads the tree. */
  async init(): Promise<void> {
    try {
      await this.deps.startLocal(this);
      const me = (await this.deps.api.get('/api/auth/me')) as SignIn;
      this.signIn(me);
      if (me.user) await this.loadTree();
    } catch (error) {
      this.set({ authReady: true, bootError: errorText(error) });
    }
  }

  private signIn(me: SignIn): void {
    const prefs = me.user ? readUiPrefs(this.deps.storage, me.user.id) : {};
    this.set({ user: me.user, features: me.features, authReady: true, bootError: null, ...prefs });
  }

  /**
   * Shows the tree kept from the last run while the notes service still starts: signs its user in
   * and lays the tree out as a load would; the first load replaces it. Pages opened meanwhile load
   * once the service is ready, and changes asked meanwhile wait for it too.
   */
  showKeptTree(me: SignIn, tree: TreeView): void {
    this.signIn(me);
    if (!me.user) return;
    markStartupStep('tree-answered');
    this.showTree(tree);
    markStartupStep('tree-stored');
  }

  /** Loads the tree and settles what is current and open; failures reach the caller. */
  async loadTree(): Promise<void> {
    const tree = (await this.deps.api.get('/api/tree')) as TreeView;
    markStartupStep('tree-answered');
    this.showTree(tree);
    markStartupStep('tree-stored');
  }

  private showTree(tree: TreeView): void {
    const before = this.state;
    const ids = new Set(tree.pages.map((p) => p.id));
    const pages = tree.pages.map((p) => {
      const typed = this.renames.titleOf(p.id);
      return typed === undefined ? p : { ...p, title: typed };
    });
    const { notebookId, sectionId, activePageId } = resolveAfterLoad(before, { ...tree, pages });
    const dropped = before.recent.filter((id) => !ids.has(id));
    this.releasePageSources(dropped);
    const recent = before.recent.filter((id) => ids.has(id));
    if (activePageId && !recent.includes(activePageId)) recent.push(activePageId);
    this.set({
      notebooks: tree.notebooks,
      sections: tree.sections,
      pages,
      treeLoaded: true,
      notebookId,
      sectionId,
      activePageId,
      recent: this.capRecent(recent),
    });
  }

  // --- plain state changes -------------------------------------------------------------

  setTheme(theme: 'light' | 'dark'): void {
    this.deps.root?.setAttribute('data-theme', theme);
    try {
      this.deps.storage?.setItem('kv.theme', theme);
    } catch {
      // The theme still applies for this run.
    }
    this.set({ theme });
  }

  toggleSidebar(): void {
    this.set({ sidebarOpen: !this.state.sidebarOpen });
  }

  setLineNumbers(on: boolean): void {
    this.set({ lineNumbers: on });
  }

  toggleCollapsed(id: string): void {
    this.set({ collapsed: { ...this.state.collapsed, [id]: !this.state.collapsed[id] } });
  }

  /** Opens a dialog; a prompt or confirm it replaces answers as cancelled. */
  openDialog(dialog: Dialog): void {
    this.cancelPendingAnswer();
    this.set({ dialog });
  }

  /** Closes the dialog; a prompt or confirm still waiting answers as cancelled. */
  closeDialog(): void {
    this.answerDialog(null);
    this.set({ dialog: null });
  }

  clearPendingFocus(): void {
    this.set({ pendingFocus: null });
  }

  openFind(withReplace: boolean): void {
    this.set({ find: { withReplace, seq: (this.state.find?.seq ?? 0) + 1 } });
  }

  closeFind(): void {
    this.set({ find: null });
  }

  /** Merges the editor's report; notifies only when something shown changed. */
  setStatus(partial: Partial<PageStatus>): void {
    const status = { ...this.state.status, ...partial };
    const old = this.state.status;
    if (status.saveState === old.saveState && status.words === old.words && status.savedAt === old.savedAt) {
      this.state = { ...this.state, status };
      return;
    }
    this.set({ status });
  }

  setStickyCount(pageId: string, count: number): void {
    const page = this.state.pages.find((p) => p.id === pageId);
    if (!page || page.stickyCount === count) return;
    this.set({ pages: this.state.pages.map((p) => (p.id === pageId ? { ...p, stickyCount: count } : p)) });
  }

  // --- cloud sync -----------------------------------------------------------------------

  /** The sync service the screens talk to; null while there is none. */
  get driveService(): DriveService | null {
    return this.driveSync?.service ?? null;
  }

  /**
   * Makes `service` the screens' sync service and mirrors its status into `drive` from now on;
   * attaching the same service again (a repeated start-up) changes nothing.
   */
  attachDrive(service: DriveService): void {
    if (this.driveSync?.service === service) return;
    this.driveSync?.stop();
    // The first status arrives inside subscribe, and the screens it wakes may already ask for the service.
    const attached = { service, stop: () => undefined as void };
    this.driveSync = attached;
    attached.stop = service.subscribe((drive) => this.set({ drive }));
  }

  // --- toasts -------------------------------------------------------------------------

  /**
   * Shows a toast (at most four at once); it goes away after 6 s for errors and toasts with an
   * action (time to reach the button), 3.2 s otherwise.
   */
  toast(text: string, kind: 'info' | 'error' = 'info', action?: ToastAction): void {
    const id = ++this.toastSeq;
    this.set({ toasts: [...this.state.toasts.slice(-(MAX_TOASTS - 1)), { id, text, kind, ...(action ? { action } : {}) }] });
    setTimeout(() => this.dismissToast(id), kind === 'error' || action ? ERROR_TOAST_MS : INFO_TOAST_MS);
  }

  dismissToast(id: number): void {
    if (!this.state.toasts.some((t) => t.id === id)) return;
    this.set({ toasts: this.state.toasts.filter((t) => t.id !== id) });
  }

  // --- prompt and confirm -----------------------------------------------------------------

  /** Opens a prompt and answers the confirmed text, or null. */
  promptDialog(options: { title: string; label: string; initial?: string; confirmText?: string; placeholder?: string }): Promise<string | null> {
    return this.ask<string | null>({ type: 'prompt', initial: '', confirmText: 'Tamam', ...options });
  }

  /** Opens a confirmation and answers true or false. */
  async confirmDialog(options: { title: string; message: string; confirmText?: string; danger?: boolean }): Promise<boolean> {
    return (await this.ask<boolean | null>({ type: 'confirm', confirmText: 'Evet', ...options })) === true;
  }

  /** The open prompt or confirm's answer (the dialog screen calls this); closes the dialog. */
  answerDialog(value: unknown): void {
    const answer = this.dialogAnswer;
    this.dialogAnswer = null;
    if (answer) {
      answer(value);
      this.set({ dialog: null });
    }
  }

  private cancelPendingAnswer(): void {
    const answer = this.dialogAnswer;
    this.dialogAnswer = null;
    answer?.(null);
  }

  private ask<T>(dialog: Dialog): Promise<T> {
    this.cancelPendingAnswer(); // a dialog replaced by another answers as cancelled
    return new Promise<T>((resolve) => {
      this.dialogAnswer = resolve as (value: unknown) => void;
      this.set({ dialog });
    });
  }

  // --- navigation -----------------------------------------------------------------------

  selectNotebook(id: string): void {
    if (!this.state.notebooks.some((n) => n.id === id)) return;
    const first = this.state.sections
      .filter((s) => s.notebookId === id && s.parentId === null)
      .sort((a, b) => a.position - b.position)[0];
    this.set({ notebookId: id, sectionId: first?.id ?? null, activePageId: null });
    const page = first ? rememberedPageOfSection(this.state, first.id) : null;
    if (page) this.openPage(page);
  }

  selectSection(id: string): void {
    const section = this.state.sections.find((s) => s.id === id);
    if (!section) return;
    const top = section.parentId ?? section.id;
    const topSection = this.state.sections.find((s) => s.id === top);
    const open = this.state.pages.find((p) => p.id === this.state.activePageId);
    const openTop = open ? topSectionOf(this.state, open) : null;
    this.set({ sectionId: top, notebookId: topSection?.notebookId ?? section.notebookId });
    if (openTop === top) return;
    this.set({ activePageId: null });
    const page = rememberedPageOfSection(this.state, top);
    if (page) this.openPage(page);
  }

  openPage(id: string): void {
    const page = this.state.pages.find((p) => p.id === id);
    if (!page) return;
    const top = topSectionOf(this.state, page);
    const topic = topicOf(this.state, id);
    const lastPage = { ...this.state.lastPage };
    if (topic) lastPage[topic] = id;
    if (top) lastPage[top] = id;
    const recent = this.capRecent([...this.state.recent.filter((r) => r !== id), id]);
    const narrow = (this.deps.windowWidth?.() ?? Infinity) <= NARROW_WINDOW;
    const changed = this.state.activePageId !== id;
    this.set({
      activePageId: id,
      sectionId: top ?? this.state.sectionId,
      notebookId: this.state.sections.find((s) => s.id === top)?.notebookId ?? this.state.notebookId,
      lastPage,
      recent,
      ...(narrow && changed ? { sidebarOpen: false } : {}),
    });
  }

  openTopic(id: string): void {
    this.openPage(this.topicTarget(id));
  }

  /** The page that choosing the topic `id` opens: the topic itself when one of its pages is open, else its page open last. */
  private topicTarget(id: string): string {
    const open = this.state.activePageId;
    return open && topicOf(this.state, open) === id ? id : rememberedPageOfTopic(this.state, id);
  }

  /** Closes the open page without opening another. */
  closePage(): void {
    this.set({ activePageId: null });
  }

  /** The page to open when the open one disappears with `gone`. */
  neighbourOf(pageId: string, gone: Set<string>): string | null {
    return nearestSurvivingNeighbour(this.state, pageId, gone);
  }

  /** Keeps the newest 12 recent pages; the sources of the ones dropped are released. */
  private capRecent(recent: string[]): string[] {
    if (recent.length <= MAX_RECENT) return recent;
    const dropped = recent.slice(0, recent.length - MAX_RECENT);
    this.releasePageSources(dropped.filter((id) => id !== this.state.activePageId));
    return recent.slice(-MAX_RECENT);
  }

  /** Sends every waiting page rename now. */
  flushRenames(): Promise<void> {
    return this.renames.flush();
  }

  // --- actions that change the tree (bodies in their own modules) --------------------------

  createNotebook = (name: string) => tree.createNotebook(this, name);
  renameNotebook = (id: string, name: string) => tree.renameNotebook(this, id, name);
  deleteNotebook = (id: string) => tree.deleteNotebook(this, id);
  createSection = (name: string, parentId?: string | null) => tree.createSection(this, name, parentId);
  updateSection = (id: string, patch: Partial<SectionRow>) => tree.updateSection(this, id, patch);
  deleteSection = (id: string) => tree.deleteSection(this, id);
  createPage = (sectionId?: string | null, parentId?: string | null, title?: string) =>
    tree.createPage(this, sectionId, parentId, title);
  renamePage = (id: string, title: string) => tree.renamePage(this, id, title);
  deletePage = (id: string) => tree.deletePage(this, id);
  movePage = (id: string, sectionId: string) => place.movePage(this, id, sectionId);
  placePage = (id: string, target: Parameters<typeof place.placePage>[2]) => place.placePage(this, id, target);
  shiftPage = (id: string, direction: number) => place.shiftPage(this, id, direction);
  placeSection = (id: string, target: Parameters<typeof place.placeSection>[2]) => place.placeSection(this, id, target);
  shiftSection = (id: string, direction: number) => place.shiftSection(this, id, direction);
  unlockSection = (id: string, password: string) => locks.unlockSection(this, id, password);
  closeSection = (id: string) => locks.closeSection(this, id);
  closeAllLocks = () => locks.closeAllLocks(this);
  quickNote = () => quickNote(this);
}

