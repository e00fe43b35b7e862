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

/** The record `value` read back, or null when it is not of the record's shape. */
export function readKeptTreeRecord(value: unknown): KeptTreeRecord | null {
  if (typeof value !== 'object' || value === null) return null;
  const { signature, tree } = value as Record<string, unknown>;
  return typeof signature === 'string' && typeof tree === 'string' ? { signature, tree } : null;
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

// Each row is kept as the array of its fields' values in this order: far quicker to read back
// than objects that repeat every key.
const NOTEBOOK_FIELDS = [
  ['id', 'string'],
  ['name', 'string'],
  ['position', 'number'],
] as const satisfies readonly (readonly [keyof NotebookView, Kind])[];
const SECTION_FIELDS = [
  ['id', 'string'],
  ['notebookId', 'string'],
  ['parentId', 'nullable'],
  ['name', 'string'],
  ['color', 'string'],
  ['position', 'number'],
  // Only what shows while every lock is closed is ever kept: "closed" or nothing.
  ['lock', 'nullable'],
] as const satisfies readonly (readonly [keyof SectionTreeRow, Kind])[];
const PAGE_FIELDS = [
  ['id', 'string'],
  ['sectionId', 'string'],
  ['parentId', 'nullable'],
  ['title', 'string'],
  ['position', 'number'],
  ['stickyCount', 'number'],
  ['updatedAt', 'string'],
  ['contentUpdatedAt', 'nullable'],
] as const satisfies readonly (readonly [keyof PageView, Kind])[];

type Fields = readonly (readonly [string, Kind])[];

function fits(value: unknown, kind: Kind): boolean {
  if (kind === 'number') return typeof value === 'number' && Number.isFinite(value);
  return typeof value === 'string' || (kind === 'nullable' && value === null);
}

function encodeRows(rows: readonly object[], fields: Fields): unknown[][] {
  return rows.map((row) => fields.map(([key]) => (row as Record<string, unknown>)[key] ?? null));
}

/** The rows kept as `value`, or null when one is not an array of `fields`' values of their kinds. */
function decodeRows<T>(value: unknown, fields: Fields): T[] | null {
  if (!Array.isArray(value)) return null;
  const rows: T[] = [];
  for (const values of value) {
    if (!Array.isArray(values) || values.length !== fields.length) return null;
    const row: Record<string, unknown> = {};
    for (let i = 0; i < fields.length; i++) {
      if (!fits(values[i], fields[i][1])) return null;
      row[fields[i][0]] = values[i];
    }
    rows.push(row as T);
  }
  return rows;
}

function decodeSections(value: unknown): SectionTreeRow[] | null {
  const rows = decodeRows<SectionTreeRow & { lock: string | null }>(value, SECTION_FIELDS);
  if (rows === null) return null;
  for (const row of rows) {
    if (row.lock === null) delete (row as { lock?: unknown }).lock;
    else if (row.lock !== 'closed') return null;
  }
  return rows;
}

/**
 * The text a tree view is kept as. Sections show their lock only as "closed": `tree` must be the
 * view while every lock is closed (`closedTreeView`).
 */
export function encodeKeptTree(tree: TreeView): string {
  return JSON.stringify([encodeRows(tree.notebooks, NOTEBOOK_FIELDS), encodeRows(tree.sections, SECTION_FIELDS), encodeRows(tree.pages, PAGE_FIELDS)]);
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
  if (!Array.isArray(value) || value.length !== 3) return null;
  const notebooks = decodeRows<NotebookView>(value[0], NOTEBOOK_FIELDS);
  const sections = decodeSections(value[1]);
  const pages = decodeRows<PageView>(value[2], PAGE_FIELDS);
  return notebooks && sections && pages ? { notebooks, sections, pages } : null;
}
