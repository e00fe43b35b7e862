import * as Y from 'yjs';
import type { DeviceFileDoc } from './DeviceFileDoc';
import { onDocChange } from './docChanges';
import { lockedError } from './treeErrors';
import { emptyKeyring, type TreeKeyring } from './TreeKeyring';
import { TreeRecords, type PageRecord, type SectionRecord } from './treeRecords';

/** A page as every listing shows it. */
export interface PageView {
  id: string;
  sectionId: string;
  parentId: string | null;
  title: string;
  position: number;
  stickyCount: number;
  updatedAt: string;
  contentUpdatedAt: string | null;
}

/** The seven maps at the tree document's root. */
export interface TreeMaps {
  notebooks: Y.Map<unknown>;
  sections: Y.Map<unknown>;
  pages: Y.Map<unknown>;
  locks: Y.Map<unknown>;
  sealedImages: Y.Map<unknown>;
  purged: Y.Map<unknown>;
  seeds: Y.Map<unknown>;
}

/** Current time as the tree stores it. */
export function isoNow(): string {
  return new Date().toISOString();
}

/**
 * The tree document's state and the rules every operation shares: its root maps, its records as
 * of the last change (cached until the document changes, whoever changed it), the lock scope
 * with the open-check, and the commit that applies a change as one transaction and saves the
 * tree file before answering.
 */
export class TreeCore {
  readonly file: DeviceFileDoc;
  readonly maps: TreeMaps;
  private keys: TreeKeyring = emptyKeyring;
  private cached: TreeRecords | null = null;
  private changes = 0;

  constructor(file: DeviceFileDoc) {
    this.file = file;
    const doc = file.doc;
    this.maps = {
      notebooks: doc.getMap('notebooks'),
      sections: doc.getMap('sections'),
      pages: doc.getMap('pages'),
      locks: doc.getMap('locks'),
      sealedImages: doc.getMap('sealedImages'),
      purged: doc.getMap('purged'),
      seeds: doc.getMap('seeds'),
    };
    onDocChange(doc, () => {
      this.cached = null;
      this.changes++;
    });
  }

  get doc(): Y.Doc {
    return this.file.doc;
  }

  /** Grows on every change of the document; readers key their own caches on it. */
  get version(): number {
    return this.changes;
  }

  /** The key ring that decides which locks are open and reads sealed texts. */
  get keyring(): TreeKeyring {
    return this.keys;
  }

  setKeyring(keys: TreeKeyring): void {
    this.keys = keys;
  }

  /** Every record, sorted, as of now. */
  records(): TreeRecords {
    this.cached ??= new TreeRecords(this.maps);
    return this.cached;
  }

  /**
   * Runs `change` inside one transaction, then saves the tree file. `change` must run all its
   * checks before its first write: a transaction that throws keeps what it wrote.
   */
  async commit<T>(change: (records: TreeRecords) => T): Promise<T> {
    const records = this.records();
    const result = this.doc.transact(() => change(records));
    await this.file.save();
    return result;
  }

  /** Writes the tree file when it has unsaved changes. */
  save(): Promise<boolean> {
    return this.file.save();
  }

  /** The fields of a record, to change them. */
  fields(map: Y.Map<unknown>, id: string): Y.Map<unknown> {
    const value = map.get(id);
    if (!(value instanceof Y.Map)) throw new Error(`kayıt yok: ${id}`);
    return value;
  }

  /** Adds a record with the given fields. */
  insert(map: Y.Map<unknown>, id: string, values: Record<string, unknown>): void {
    map.set(id, new Y.Map(Object.entries(values)));
  }

  /** A lock counts unless its record says it was removed; a lock whose record has not arrived yet still counts. */
  private counting(lockId: string | null, records: TreeRecords): string | null {
    if (lockId === null) return null;
    const open = records.locks.get(lockId.toLowerCase())?.open;
    return typeof open === 'string' && open !== '' ? null : lockId;
  }

  /** The lock of a section: a top-level section's own counting lock, a sub-section's parent's; null for none. */
  sectionLock(sectionId: string | null | undefined, records = this.records()): string | null {
    const section = records.section(sectionId);
    if (!section) return null;
    if (section.parentId === null) return this.counting(section.lockId, records);
    const parent = records.section(section.parentId);
    return parent ? this.counting(parent.lockId, records) : null;
  }

  /** The lock of a page's section, or null. */
  pageLock(pageId: string, records = this.records()): string | null {
    const page = records.page(pageId);
    return page ? this.sectionLock(page.sectionId, records) : null;
  }

  /** The lock counts and its key is not held. */
  isClosed(lockId: string | null): boolean {
    return lockId !== null && !this.keys.isOpen(lockId);
  }

  /** Whether the section's lock is closed. */
  sectionClosed(sectionId: string | null | undefined, records = this.records()): boolean {
    return this.isClosed(this.sectionLock(sectionId, records));
  }

  /** Refuses with 423 when the section's lock is closed. */
  openCheck(sectionId: string | null | undefined, records = this.records()): void {
    if (this.sectionClosed(sectionId, records)) throw lockedError();
  }

  /** The name shown for a section: the plain field, else the plaintext of the sealed one, else empty. */
  sectionName(section: SectionRecord): string {
    if (section.name !== '') return section.name;
    return section.nameEnc !== '' ? (this.keys.readText(section.nameEnc) ?? '') : '';
  }

  /** The title shown for a page: the plain field, else the plaintext of the sealed one, else empty. */
  pageTitle(page: PageRecord): string {
    if (page.title !== '') return page.title;
    return page.titleEnc !== '' ? (this.keys.readText(page.titleEnc) ?? '') : '';
  }

  /** The page's public row. */
  pageView(page: PageRecord): PageView {
    return {
      id: page.id,
      sectionId: page.sectionId,
      parentId: page.parentId,
      title: this.pageTitle(page),
      position: page.position,
      stickyCount: page.stickyCount,
      updatedAt: page.updatedAt,
      contentUpdatedAt: page.contentUpdatedAt,
    };
  }

  /** Whether a page record with this id, or a purged page of this id, exists. */
  pageIdTaken(id: string, records = this.records()): boolean {
    return records.page(id) !== undefined || this.maps.purged.has(id) || this.maps.purged.has(id.toLowerCase());
  }
}
