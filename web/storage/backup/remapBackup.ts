import { fieldsOf } from '../treeInput';

export interface RestoredNotebook {
  id: string;
  name: string;
}

export interface RestoredSection {
  id: string;
  notebookId: string;
  parentId: string | null;
  name: unknown;
  color: unknown;
  position: unknown;
}

export interface RestoredPage {
  id: string;
  sectionId: string;
  parentId: string | null;
  title: unknown;
  position: unknown;
  contentUpdatedAt: unknown;
  ydoc: string | null;
}

/** A backup's records under new ids, ready to be sent. */
export interface RemappedBackup {
  notebooks: RestoredNotebook[];
  sections: RestoredSection[];
  /** Parents before their sub-pages: by depth, then by position. */
  pages: RestoredPage[];
  /** Pages left out because their section is not in the backup. */
  skipped: number;
}

/** Longest notebook name the notes service takes. */
const NAME_LIMIT = 120;

/** `name` cut so that " (<label>)" fits after it within the limit; a cut never splits a surrogate pair. */
export function labelledName(name: string, label: string): string {
  let kept = name.slice(0, Math.max(0, NAME_LIMIT - 3 - label.length));
  if (/[\uD800-\uDBFF]$/.test(kept)) kept = kept.slice(0, -1);
  return `${kept} (${label})`;
}

const key = (value: unknown) => (typeof value === 'string' ? value.toLowerCase() : null);
const numeric = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

/**
 * Gives every record of the backup a new random id (one per old id, used for every reference to
 * it) and keeps what can be restored: every notebook, named with the label; top-level sections of
 * those notebooks and their sub-sections (colour "blue" when missing); pages of kept sections,
 * whose parent stays only when it is a kept page of the same section. A parent chain that loops
 * back on itself is cut where it closes, so every page gets a finite depth.
 */
export function remapBackup(backup: { notebooks: unknown[]; sections: unknown[]; pages: unknown[] }, label: string): RemappedBackup {
  const ids = new Map<string, string>();
  const newId = (old: string) => {
    let id = ids.get(old);
    if (id === undefined) ids.set(old, (id = crypto.randomUUID()));
    return id;
  };

  const notebooks: RestoredNotebook[] = [];
  for (const record of backup.notebooks.map(fieldsOf)) {
    const old = key(record.id);
    if (old === null || ids.has(old)) continue;
    notebooks.push({ id: newId(old), name: labelledName(typeof record.name === 'string' ? record.name : '', label) });
  }

  const sections: RestoredSection[] = [];
  const sectionRecords = backup.sections.map(fieldsOf);
  const keptTop = new Map<string, string>();
  for (const record of sectionRecords) {
    const old = key(record.id);
    const notebook = key(record.notebookId);
    if (old === null || ids.has(old) || (record.parentId ?? null) !== null || notebook === null || !ids.has(notebook)) continue;
    const id = newId(old);
    keptTop.set(old, ids.get(notebook)!);
    sections.push({ id, notebookId: ids.get(notebook)!, parentId: null, name: record.name, color: record.color ?? 'blue', position: record.position });
  }
  for (const record of sectionRecords) {
    const old = key(record.id);
    const parent = key(record.parentId);
    if (old === null || ids.has(old) || parent === null || !keptTop.has(parent)) continue;
    sections.push({ id: newId(old), notebookId: keptTop.get(parent)!, parentId: ids.get(parent)!, name: record.name, color: record.color ?? 'blue', position: record.position });
  }
  const keptSections = new Set(sectionRecords.map((record) => key(record.id)).filter((id): id is string => id !== null && ids.has(id)));

  const pageRecords = new Map<string, Record<string, unknown>>();
  for (const record of backup.pages.map(fieldsOf)) {
    const old = key(record.id);
    const section = key(record.sectionId);
    if (old !== null && !pageRecords.has(old) && !ids.has(old) && section !== null && keptSections.has(section)) pageRecords.set(old, record);
  }
  const parentOf = new Map<string, string | null>();
  for (const [old, record] of pageRecords) {
    const parent = key(record.parentId);
    const parentRecord = parent === null ? undefined : pageRecords.get(parent);
    const sameSection = parentRecord !== undefined && key(parentRecord.sectionId) === key(record.sectionId);
    parentOf.set(old, sameSection && parent !== old ? parent : null);
  }
  const depths = pageDepths(parentOf);

  const pages = [...pageRecords]
    .map(([old, record]) => ({ old, record, depth: depths.get(old)! }))
    .sort((a, b) => a.depth - b.depth || numeric(a.record.position) - numeric(b.record.position))
    .map(({ old, record }): RestoredPage => {
      const parent = parentOf.get(old)!;
      return {
        id: newId(old),
        sectionId: ids.get(key(record.sectionId)!)!,
        parentId: parent === null ? null : newId(parent),
        title: record.title,
        position: record.position,
        contentUpdatedAt: record.contentUpdatedAt,
        ydoc: typeof record.ydoc === 'string' ? record.ydoc : null,
      };
    });
  return { notebooks, sections, pages, skipped: backup.pages.length - pages.length };
}

/** Each page's number of ancestors; a link that closes a loop is removed from `parentOf` first. */
function pageDepths(parentOf: Map<string, string | null>): Map<string, number> {
  const depths = new Map<string, number>();
  for (const start of parentOf.keys()) {
    const chain: string[] = [];
    const onChain = new Set<string>();
    let at: string | null = start;
    while (at !== null && !depths.has(at)) {
      chain.push(at);
      onChain.add(at);
      const parent: string | null = parentOf.get(at)!;
      if (parent !== null && onChain.has(parent)) {
        parentOf.set(at, null);
        break;
      }
      at = parent;
    }
    for (let i = chain.length - 1; i >= 0; i--) {
      const parent = parentOf.get(chain[i])!;
      depths.set(chain[i], parent === null ? 0 : depths.get(parent)! + 1);
    }
  }
  return depths;
}
