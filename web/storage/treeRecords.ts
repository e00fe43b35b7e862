import * as Y from 'yjs';
import { DEFAULT_SECTION_COLOR } from './sectionPalette';

/** A notebook record as stored, with every default applied. */
export interface NotebookRecord {
  id: string;
  name: string;
  position: number;
  createdAt: string;
  deletedAt: string | null;
}

/** A section record as stored, with every default applied; `name` is the plain field. */
export interface SectionRecord {
  id: string;
  notebookId: string;
  parentId: string | null;
  name: string;
  /** The sealed name, or empty. */
  nameEnc: string;
  color: string;
  position: number;
  createdAt: string;
  deletedAt: string | null;
  lockId: string | null;
}

/** A page record as stored, with every default applied; `title` is the plain field. */
export interface PageRecord {
  id: string;
  sectionId: string;
  parentId: string | null;
  title: string;
  /** The sealed title, or empty. */
  titleEnc: string;
  position: number;
  stickyCount: number;
  createdAt: string;
  updatedAt: string;
  contentUpdatedAt: string | null;
  deletedAt: string | null;
}

/** A lock record as stored (its JSON fields still text). */
export interface RawLockRecord {
  id: string;
  pub: unknown;
  pw: unknown;
  rec: unknown;
  createdAt: unknown;
  open: unknown;
}

type Fields = Y.Map<unknown>;

function text(fields: Fields, key: string): string {
  const value = fields.get(key);
  return typeof value === 'string' ? value : '';
}

function optionalText(fields: Fields, key: string): string | null {
  const value = fields.get(key);
  return typeof value === 'string' && value !== '' ? value : null;
}

function position(fields: Fields): number {
  const value = fields.get('position');
  return typeof value === 'number' && Number.isFinite(value) ? value : 1;
}

function readNotebook(id: string, fields: Fields): NotebookRecord {
  return {
    id,
    name: text(fields, 'name'),
    position: position(fields),
    createdAt: text(fields, 'createdAt'),
    deletedAt: optionalText(fields, 'deletedAt'),
  };
}

function readSection(id: string, fields: Fields): SectionRecord {
  const color = fields.get('color');
  return {
    id,
    notebookId: text(fields, 'notebookId'),
    parentId: optionalText(fields, 'parentId'),
    name: text(fields, 'name'),
    nameEnc: text(fields, 'nameEnc'),
    color: typeof color === 'string' ? color : DEFAULT_SECTION_COLOR,
    position: position(fields),
    createdAt: text(fields, 'createdAt'),
    deletedAt: optionalText(fields, 'deletedAt'),
    lockId: optionalText(fields, 'lockId'),
  };
}

function readPage(id: string, fields: Fields): PageRecord {
  const createdAt = text(fields, 'createdAt');
  const sticky = fields.get('stickyCount');
  const updatedAt = fields.get('updatedAt');
  return {
    id,
    sectionId: text(fields, 'sectionId'),
    parentId: optionalText(fields, 'parentId'),
    title: text(fields, 'title'),
    titleEnc: text(fields, 'titleEnc'),
    position: position(fields),
    stickyCount: typeof sticky === 'number' && Number.isFinite(sticky) ? sticky : 0,
    createdAt,
    updatedAt: typeof updatedAt === 'string' ? updatedAt : createdAt,
    contentUpdatedAt: optionalText(fields, 'contentUpdatedAt'),
    deletedAt: optionalText(fields, 'deletedAt'),
  };
}

function compareText(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

/** The tree's order within one kind: `position`, then `createdAt` as text, then id as text. */
export function compareRecords(a: { position: number; createdAt: string; id: string }, b: { position: number; createdAt: string; id: string }): number {
  return a.position - b.position || compareText(a.createdAt, b.createdAt) || compareText(a.id, b.id);
}

/** Ids are compared case-insensitively: other devices' records may carry either case. */
export function idKey(id: string): string {
  return id.toLowerCase();
}

function readAll<T extends { position: number; createdAt: string; id: string }>(map: Y.Map<unknown>, read: (id: string, fields: Fields) => T): { list: T[]; byId: Map<string, T> } {
  const list: T[] = [];
  map.forEach((value, id) => {
    // A record of any other shape was not written by this program; it is left out.
    if (value instanceof Y.Map) list.push(read(id, value));
  });
  list.sort(compareRecords);
  const byId = new Map<string, T>();
  for (const record of list) if (!byId.has(idKey(record.id))) byId.set(idKey(record.id), record);
  return { list, byId };
}

/**
 * Every record of the tree at one moment, sorted, with lookups by id (any case) and each
 * parent's child pages. Built from the document once per change and never mutated.
 */
export class TreeRecords {
  readonly notebooks: NotebookRecord[];
  readonly sections: SectionRecord[];
  readonly pages: PageRecord[];
  readonly locks: Map<string, RawLockRecord>;
  private readonly notebookById: Map<string, NotebookRecord>;
  private readonly sectionById: Map<string, SectionRecord>;
  private readonly pageById: Map<string, PageRecord>;
  private readonly children = new Map<string, PageRecord[]>();

  constructor(maps: { notebooks: Y.Map<unknown>; sections: Y.Map<unknown>; pages: Y.Map<unknown>; locks: Y.Map<unknown> }) {
    ({ list: this.notebooks, byId: this.notebookById } = readAll(maps.notebooks, readNotebook));
    ({ list: this.sections, byId: this.sectionById } = readAll(maps.sections, readSection));
    ({ list: this.pages, byId: this.pageById } = readAll(maps.pages, readPage));
    for (const page of this.pages) {
      if (page.parentId === null) continue;
      const key = idKey(page.parentId);
      const siblings = this.children.get(key);
      if (siblings) siblings.push(page);
      else this.children.set(key, [page]);
    }
    this.locks = new Map();
    maps.locks.forEach((value, id) => {
      if (!(value instanceof Y.Map)) return;
      this.locks.set(idKey(id), { id, pub: value.get('pub'), pw: value.get('pw'), rec: value.get('rec'), createdAt: value.get('createdAt'), open: value.get('open') });
    });
  }

  notebook(id: string | null | undefined): NotebookRecord | undefined {
    return id ? this.notebookById.get(idKey(id)) : undefined;
  }

  section(id: string | null | undefined): SectionRecord | undefined {
    return id ? this.sectionById.get(idKey(id)) : undefined;
  }

  page(id: string | null | undefined): PageRecord | undefined {
    return id ? this.pageById.get(idKey(id)) : undefined;
  }

  /** The pages whose parent is `pageId` (trash included). */
  childPages(pageId: string): PageRecord[] {
    return this.children.get(idKey(pageId)) ?? [];
  }

  /**
   * The page itself and, transitively, every page (trash included) whose parent is already in
   * the set; a parent chain that loops ends where it meets the set.
   */
  descendants(pageId: string): PageRecord[] {
    const root = this.page(pageId);
    if (!root) return [];
    const found = [root];
    const seen = new Set([idKey(root.id)]);
    for (let i = 0; i < found.length; i++) {
      for (const child of this.childPages(found[i].id)) {
        if (seen.has(idKey(child.id))) continue;
        seen.add(idKey(child.id));
        found.push(child);
      }
    }
    return found;
  }
}
