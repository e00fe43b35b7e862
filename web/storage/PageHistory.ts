import * as Y from 'yjs';
import { ApiError } from './ApiError';
import { LOCKED, type FileCodec } from './FileCodec';
import type { FolderStorage, StorageEntry } from './FolderStorage';
import { DOC_SUFFIX, HISTORY_DIR } from './folderLayout';
import type { FrameHeader } from './frame';
import { historyFileName, historyTime, isVersionId } from './historyName';
import type { LivePage } from './LivePage';
import { pageContent, pageStickies, pageText } from './PageSummary';
import { applyStoredUpdate } from './storedUpdate';

/** Least time between two automatic snapshots of a page. */
export const SNAPSHOT_SPACING_MS = 600_000;
/** Snapshots kept per page. */
export const SNAPSHOTS_KEPT = 60;
/** Versions a listing answers at most. */
export const VERSIONS_LISTED = 100;
const EXCERPT_LENGTH = 200;

/** One stored version of a page. */
export interface PageVersion {
  /** The history file name without `.yjs`. */
  id: string;
  createdAt: string;
  title: string;
  excerpt: string;
}

/** What history needs of the notes service. */
export interface HistoryHost {
  readonly storage: FolderStorage;
  device(): string;
  /** The codec of the page's files: it seals snapshots of a page whose section has a lock, and opens sealed ones. */
  pageCodec(pageId: string): FileCodec;
  /** The page's title when the tree lists it outside the trash, else null. */
  restorableTitle(pageId: string): string | null;
  /** Opens the page, runs `action` once it loaded, and releases it. */
  withPage<T>(pageId: string, action: (page: LivePage) => Promise<T>): Promise<T>;
}

interface Snapshot {
  entry: StorageEntry;
  name: string;
  time: number;
}

const NOT_FOUND_MESSAGE = 'Kopya bulunamadı.';

function copyValue(value: unknown): unknown {
  if (value instanceof Y.AbstractType) return (value as unknown as { clone(): unknown }).clone();
  return value !== null && typeof value === 'object' ? structuredClone(value) : value;
}

/**
 * Page history in `gecmis/<page id>/<time>-<device>.yjs`: snapshots at least 10 minutes apart
 * (unless forced) with strictly increasing times, the 60 newest kept, listings of the 100 newest,
 * and restoring a version as one ordinary edit.
 */
export class PageHistory {
  private readonly newest = new Map<string, number>();
  private readonly headers = new Map<string, FrameHeader>();

  constructor(private readonly host: HistoryHost) {}

  private async snapshots(pageId: string): Promise<Snapshot[]> {
    const entries = await this.host.storage.list(`${HISTORY_DIR}/${pageId}`);
    return entries
      .map((entry) => {
        const name = entry.path.slice(entry.path.lastIndexOf('/') + 1);
        return { entry, name, time: historyTime(name) };
      })
      .filter((snapshot) => snapshot.time > 0)
      .sort((a, b) => b.time - a.time || (a.name < b.name ? 1 : a.name > b.name ? -1 : 0));
  }

  /**
   * Stores the document as a snapshot titled `title`; answers whether one was written. Unless
   * forced, nothing is written within 10 minutes of the page's newest snapshot. A new time is
   * always above the newest one this object knows, so two snapshots never share a name.
   */
  async snapshot(pageId: string, doc: Y.Doc, title: string, force = false): Promise<boolean> {
    const { storage } = this.host;
    let newest = this.newest.get(pageId);
    if (!force) {
      if (newest === undefined) {
        newest = (await this.snapshots(pageId))[0]?.time ?? 0;
        this.newest.set(pageId, newest);
      }
      if (Date.now() - newest < SNAPSHOT_SPACING_MS) return false;
    }
    const time = Math.max(Date.now(), newest === undefined ? 0 : newest + 1);
    const meta = {
      title,
      excerpt: pageText(doc).replace(/\s+/g, ' ').slice(0, EXCERPT_LENGTH),
      createdAt: new Date(time).toISOString(),
    };
    const bytes = await this.host.pageCodec(pageId).encode(meta, Y.encodeStateAsUpdate(doc));
    await storage.write(`${HISTORY_DIR}/${pageId}/${historyFileName(time, this.host.device())}`, bytes);
    this.newest.set(pageId, time);
    await this.prune(pageId);
    return true;
  }

  private async prune(pageId: string): Promise<void> {
    let stale: Snapshot[];
    try {
      stale = (await this.snapshots(pageId)).slice(SNAPSHOTS_KEPT);
    } catch {
      return;
    }
    for (const snapshot of stale) {
      this.headers.delete(snapshot.entry.path);
      await this.host.storage.remove(snapshot.entry.path).catch(() => undefined);
    }
  }

  /** The snapshot's header and payload; null when it is missing, unreadable or sealed with a closed lock. */
  private async open(pageId: string, path: string): Promise<{ meta: FrameHeader; data: Uint8Array } | null> {
    const bytes = await this.host.storage.read(path).catch(() => null);
    if (!bytes) return null;
    const decoded = await this.host.pageCodec(pageId).decode(bytes);
    return decoded === LOCKED ? null : decoded;
  }

  /** The page's newest versions, skipping files that are missing, unreadable or sealed with a closed lock. */
  async versions(pageId: string): Promise<{ versions: PageVersion[] }> {
    const listed = (await this.snapshots(pageId)).slice(0, VERSIONS_LISTED);
    const found = await Promise.all(
      listed.map(async ({ entry, name, time }): Promise<PageVersion | null> => {
        let meta = this.headers.get(entry.path);
        if (!meta) {
          const opened = await this.open(pageId, entry.path);
          if (!opened) return null;
          meta = opened.meta;
          this.headers.set(entry.path, meta);
        }
        return {
          id: name.slice(0, -DOC_SUFFIX.length),
          createdAt: meta.createdAt ?? new Date(time).toISOString(),
          title: meta.title ?? '',
          excerpt: meta.excerpt ?? '',
        };
      }),
    );
    return { versions: found.filter((version): version is PageVersion => version !== null) };
  }

  /**
   * Makes the version the page's current content: a forced snapshot keeps the content it
   * replaces, then one transaction swaps content and stickies, and the page is saved. Fails with
   * 404 "Kopya bulunamadı." when the page or the version is gone, or the version does not open.
   */
  async restore(pageId: string, versionId: string): Promise<{ ok: true }> {
    const notFound = () => new ApiError(404, 'bulunamadi', NOT_FOUND_MESSAGE);
    const title = this.host.restorableTitle(pageId);
    if (title === null || !isVersionId(versionId)) throw notFound();
    const opened = await this.open(pageId, `${HISTORY_DIR}/${pageId}/${versionId}${DOC_SUFFIX}`);
    if (!opened) throw notFound();
    const version = new Y.Doc();
    try {
      if (!applyStoredUpdate(version, opened.data)) throw notFound();
      await this.host.withPage(pageId, async (page) => {
        await this.snapshot(pageId, page.doc, title, true);
        page.doc.transact(() => {
          const content = pageContent(page.doc);
          content.delete(0, content.length);
          const nodes = pageContent(version).toArray().map((node) => node.clone());
          // Hooks are insertable too; the typings only list elements and texts.
          content.insert(0, nodes as (Y.XmlElement | Y.XmlText)[]);
          const stickies = pageStickies(page.doc);
          for (const key of [...stickies.keys()]) stickies.delete(key);
          pageStickies(version).forEach((value, key) => stickies.set(key, copyValue(value)));
        });
        await page.flush();
      });
    } finally {
      version.destroy();
    }
    return { ok: true };
  }

  /**
   * Merges into `doc` the newest snapshot of each device that opens: what a page's own file held
   * is in this device's snapshots, and in what other devices had merged of it when they took
   * theirs. Answers how many snapshots were merged; unreadable and closed ones are passed over.
   */
  async rebuild(pageId: string, doc: Y.Doc): Promise<number> {
    const newestByDevice = new Map<string, Snapshot[]>();
    for (const snapshot of await this.snapshots(pageId)) {
      const device = snapshot.name.slice(snapshot.name.indexOf('-') + 1).toLowerCase();
      newestByDevice.set(device, [...(newestByDevice.get(device) ?? []), snapshot]);
    }
    let merged = 0;
    for (const snapshots of newestByDevice.values()) {
      for (const snapshot of snapshots) {
        const opened = await this.open(pageId, snapshot.entry.path);
        if (opened && applyStoredUpdate(doc, opened.data)) {
          merged++;
          break;
        }
      }
    }
    return merged;
  }

  /** Forgets the page's newest snapshot time (its history was removed). */
  forgetPage(pageId: string): void {
    this.newest.delete(pageId);
  }

  /** Drops a cached header (the file was rewritten), or every one (a lock closed). */
  dropHeaders(path?: string): void {
    if (path === undefined) this.headers.clear();
    else this.headers.delete(path);
  }
}
