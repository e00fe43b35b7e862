import type { StorageEntry } from './FolderStorage';
import type { NotebookView } from './notebookOperations';
import type { PageView } from './TreeCore';
import type { SectionTreeRow, TreeView } from './treeView';

/**
 * Version of the kept listing: part of every signature, so a listing kept by a program that
 * builds it differently is never taken. Raise it whenever the tree view's rows or their rules change.
 */
export const KEPT_TREE_FORMAT = 1;

/** A tree listing kept outside the notes folder, with the signature of the tree files it shows. */
export interface KeptTreeRecord {
  signature: string;
  /** The tree view as JSON text. */
  tree: string;
}

/**
 * The signature of a notes tree as stored: this device, the listing's format and the path, size
 * and modification time of every file of the tree folder. Two listings of the same files in
 * another order sign alike; any file changed, added or removed signs differently.
 */
export function treeFilesSignature(device: string, entries: readonly StorageEntry[]): string {
  const files = entries.map((entry) => [entry.path, entry.size, entry.mtime] as const);
  files.sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
  return JSON.stringify([KEPT_TREE_FORMAT, device, files]);
}

type Kind = 'string' | 'number' | 'nullable';

const NOTEBOOK_FIELDS = { id: 'string', name: 'string', position: 'number' } satisfies Record<keyof NotebookView, Kind>;
const SECTION_FIELDS = {
  id: 'string',
  notebookId: 'string',
  parentId: 'nullable',
  name: 'string',
  color: 'string',
  position: 'number',
} satisfies Record<Exclude<keyof SectionTreeRow, 'lock'>, Kind>;
const PAGE_FIELDS = {
  id: 'string',
  sectionId: 'string',
  parentId: 'nullable',
  title: 'string',
  position: 'number',
  stickyCount: 'number',
  updatedAt: 'string',
  contentUpdatedAt: 'nullable',
} satisfies Record<keyof PageView, Kind>;

function fits(value: unknown, kind: Kind): boolean {
  if (kind === 'number') return typeof value === 'number' && Number.isFinite(value);
  return typeof value === 'string' || (kind === 'nullable' && value === null);
}

/** The row with exactly `fields`, or null when one is missing or of the wrong kind. */
function readRow<T>(value: unknown, fields: Record<string, Kind>): T | null {
  if (typeof value !== 'object' || value === null) return null;
  const source = value as Record<string, unknown>;
  const row: Record<string, unknown> = {};
  for (const [key, kind] of Object.entries(fields)) {
    if (!fits(source[key], kind)) return null;
    row[key] = source[key];
  }
  return row as T;
}

function readRows<T>(value: unknown, read: (row: unknown) => T | null): T[] | null {
  if (!Array.isArray(value)) return null;
  const rows: T[] = [];
  for (const item of value) {
    const row = read(item);
    if (row === null) return null;
    rows.push(row);
  }
  return rows;
}

function readSection(value: unknown): SectionTreeRow | null {
  const row = readRow<SectionTreeRow>(value, SECTION_FIELDS);
  if (row === null) return null;
  // Only what shows while every lock is closed is ever kept: an open lock here is not ours.
  const lock = (value as Record<string, unknown>).lock;
  if (lock === 'closed') row.lock = lock;
  else if (lock !== undefined) return null;
  return row;
}

/** The text a tree view is kept as. */
export function encodeKeptTree(tree: TreeView): string {
  return JSON.stringify(tree);
}

/** The tree view kept as `text`, or null when it does not read as one whole. */
export function decodeKeptTree(text: unknown): TreeView | null {
  if (typeof text !== 'string') return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null) return null;
  const { notebooks, sections, pages } = value as Record<string, unknown>;
  const tree = {
    notebooks: readRows(notebooks, (row) => readRow<NotebookView>(row, NOTEBOOK_FIELDS)),
    sections: readRows(sections, readSection),
    pages: readRows(pages, (row) => readRow<PageView>(row, PAGE_FIELDS)),
  };
  if (!tree.notebooks || !tree.sections || !tree.pages) return null;
  return tree as TreeView;
}
