import type * as Y from 'yjs';
import type { SaveState } from './types';

/** One sticky note or text box of a page, as stored in the page's "stickies" map plus its id. */
export interface StickyEntry {
  id: string;
  z?: number;
  [field: string]: unknown;
}

export interface PageSourceSnapshot {
  ready: boolean;
  saveState: SaveState;
  /** Why the page takes no edits (what it would change could not be saved), or null. */
  readOnlyReason: string | null;
  stickies: StickyEntry[];
}

/**
 * What the editor holds for an open page: its Yjs document, its sticky notes and its save state.
 * The snapshot is replaced whenever the stickies, the save state or the read-only reason change;
 * its sticky list is replaced only when the stickies change.
 * While the page is read-only the sticky operations change nothing. `destroy` runs once.
 */
export interface PageSource {
  readonly pageId: string;
  readonly doc: Y.Doc;
  readonly stickies: Y.Map<unknown>;
  subscribe(listener: () => void): () => void;
  getSnapshot(): PageSourceSnapshot;
  /** Adds a note above all others; answers its new id. */
  addSticky(data: Record<string, unknown>): string;
  patchSticky(id: string, patch: Record<string, unknown>): void;
  /** Brings a note above all others, unless it is already the highest. */
  raiseSticky(id: string): void;
  removeSticky(id: string): void;
  destroy(): void;
  /** Calls `listener` once when the source is destroyed (at once when it already is); answers the function that stops it. */
  onDestroy(listener: () => void): () => void;
}

/** A new sticky id: up to 8 random base-36 characters and the current time in base 36. */
export function newStickyId(now = Date.now()): string {
  const random = Math.random().toString(36).slice(2, 10);
  return random + now.toString(36);
}

/** The map's entries that are objects, with their ids, sorted by id as text. */
export function stickyEntries(stickies: Y.Map<unknown>): StickyEntry[] {
  const entries: StickyEntry[] = [];
  stickies.forEach((value, id) => {
    if (value && typeof value === 'object' && !Array.isArray(value)) entries.push({ ...(value as object), id });
  });
  return entries.sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
}

function highestZ(stickies: Y.Map<unknown>): number {
  let highest = 0;
  for (const entry of stickyEntries(stickies)) {
    if (typeof entry.z === 'number' && Number.isFinite(entry.z)) highest = Math.max(highest, entry.z);
  }
  return highest;
}

/** The sticky operations and snapshot over a page document; subclasses supply the save state and read-only reason. */
export abstract class DocPageSource implements PageSource {
  readonly stickies: Y.Map<unknown>;
  private snapshot: PageSourceSnapshot;
  private readonly listeners = new Set<() => void>();
  private readonly destroyListeners = new Set<() => void>();
  private destroyed = false;
  /** The stickies as listed at their last change: a change of the save state alone keeps the same list. */
  private stickyList: StickyEntry[];
  private readonly onStickies = () => {
    this.stickyList = stickyEntries(this.stickies);
    this.refresh();
  };

  protected constructor(
    readonly pageId: string,
    readonly doc: Y.Doc,
  ) {
    this.stickies = doc.getMap('stickies');
    this.stickyList = stickyEntries(this.stickies);
    this.snapshot = { ready: false, saveState: 'loading', readOnlyReason: null, stickies: this.stickyList };
    this.stickies.observe(this.onStickies);
  }

  protected abstract ready(): boolean;
  protected abstract saveState(): SaveState;
  protected abstract readOnlyReason(): string | null;
  /** Releases what the source holds; runs once, from {@link destroy}. */
  protected abstract close(): void;

  /** Rebuilds the snapshot and tells the listeners. */
  protected refresh(): void {
    this.snapshot = { ready: this.ready(), saveState: this.saveState(), readOnlyReason: this.readOnlyReason(), stickies: this.stickyList };
    for (const listener of [...this.listeners]) listener();
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  getSnapshot = (): PageSourceSnapshot => this.snapshot;

  private get writable(): boolean {
    return this.readOnlyReason() === null;
  }

  addSticky(data: Record<string, unknown>): string {
    const id = newStickyId();
    if (this.writable) this.stickies.set(id, { ...data, z: highestZ(this.stickies) + 1 });
    return id;
  }

  patchSticky(id: string, patch: Record<string, unknown>): void {
    if (!this.writable) return;
    const current = this.stickies.get(id);
    if (!current || typeof current !== 'object') return;
    this.stickies.set(id, { ...(current as object), ...patch });
  }

  raiseSticky(id: string): void {
    const current = this.stickies.get(id) as { z?: unknown } | undefined;
    if (!current || typeof current !== 'object') return;
    const highest = highestZ(this.stickies);
    const others = stickyEntries(this.stickies).filter((e) => e.id !== id && e.z === highest);
    if (current.z === highest && others.length === 0) return;
    this.patchSticky(id, { z: highest + 1 });
  }

  removeSticky(id: string): void {
    if (this.writable) this.stickies.delete(id);
  }

  destroy(): void {
    if (this.destroyed) return;
    this.destroyed = true;
    this.stickies.unobserve(this.onStickies);
    this.listeners.clear();
    this.close();
    for (const listener of [...this.destroyListeners]) listener();
    this.destroyListeners.clear();
  }

  onDestroy(listener: () => void): () => void {
    if (this.destroyed) {
      listener();
      return () => undefined;
    }
    this.destroyListeners.add(listener);
    return () => this.destroyListeners.delete(listener);
  }
}
