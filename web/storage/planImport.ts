import { ApiError } from './ApiError';
import type { PageSummary } from './PageSummary';
import { DEFAULT_SECTION_COLOR, isSectionColor } from './sectionPalette';
import { isoNow, type TreeCore } from './TreeCore';
import { badRequest, idTaken } from './treeErrors';
import { checkName, checkPosition, checkTitle, fieldsOf } from './treeInput';
import { idKey } from './treeRecords';
import { isUuid } from './uuid';

/** Most records of each kind one import batch may carry. */
export const IMPORT_LIMITS = { notebooks: 50, sections: 2000, pages: 500 } as const;

/** What a batch's page content gave: its summary (for the sticky count). */
export interface ImportedContent {
  summary: PageSummary;
}

/** Counts of what a planned batch adds. */
export interface ImportCounts {
  notebooks: number;
  sections: number;
  pages: number;
}

function list(value: unknown): Record<string, unknown>[] {
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value)) throw badRequest();
  return value.map(fieldsOf);
}

const REPEATED = 'Bu yedek parçası daha önce yüklenmiş.';
const badBackup = (message: string) => new ApiError(400, 'gecersiz_yedek', message);
const missing = (message: string) => new ApiError(404, 'bulunamadi', message);

/**
 * Checks one batch of restored records against the tree and plans their records; answers the
 * function that adds them all in one commit. Nothing is written unless every check passes: ids
 * are new UUIDs, notebooks come after the existing ones, sub-sections hang under top-level
 * sections and pages under pages of their own section, each known from the tree or the batch.
 * `contents` holds the decoded content of the pages that have some, by lower-cased id.
 */
export function planImport(tree: TreeCore, batch: unknown, contents: Map<string, ImportedContent>): { counts: ImportCounts; commit: () => Promise<void> } {
  const fields = fieldsOf(batch);
  const notebooks = list(fields.notebooks);
  const sections = list(fields.sections);
  const pages = list(fields.pages);
  if (notebooks.length > IMPORT_LIMITS.notebooks || sections.length > IMPORT_LIMITS.sections || pages.length > IMPORT_LIMITS.pages) throw badRequest();

  const records = tree.records();
  const fresh = new Set<string>();
  const newId = (value: unknown, taken: (id: string) => boolean): string => {
    if (!isUuid(value) || taken(value) || fresh.has(idKey(value))) throw idTaken(REPEATED);
    fresh.add(idKey(value));
    return value;
  };
  for (const notebook of notebooks) newId(notebook.id, (id) => records.notebook(id) !== undefined);
  for (const section of sections) newId(section.id, (id) => records.section(id) !== undefined);
  for (const page of pages) newId(page.id, (id) => tree.pageIdTaken(id, records));

  const now = isoNow();
  const planned: { map: 'notebooks' | 'sections' | 'pages'; id: string; values: Record<string, unknown> }[] = [];
  const living = records.notebooks.filter((notebook) => notebook.deletedAt === null);
  let position = living.length > 0 ? Math.max(...living.map((notebook) => notebook.position)) : 0;
  const batchNotebooks = new Set<string>();
  for (const notebook of notebooks) {
    const id = notebook.id as string;
    planned.push({ map: 'notebooks', id, values: { name: checkName(notebook.name), position: ++position, createdAt: now } });
    batchNotebooks.add(idKey(id));
  }

  const knownNotebook = (id: unknown) => typeof id === 'string' && (batchNotebooks.has(idKey(id)) || records.notebook(id)?.deletedAt === null);
  const batchSections = new Map<string, { notebookId: string; parentId: string | null }>();
  const top = sections.filter((section) => section.parentId === undefined || section.parentId === null);
  const subs = sections.filter((section) => !(section.parentId === undefined || section.parentId === null));
  for (const section of [...top, ...subs]) {
    const id = section.id as string;
    const name = checkName(section.name);
    const sectionPosition = checkPosition(section.position);
    let notebookId: string;
    let parentId: string | null = null;
    if (section.parentId === undefined || section.parentId === null) {
      if (!knownNotebook(section.notebookId)) throw missing('Yedekteki bir bölümün defteri bulunamadı.');
      notebookId = section.notebookId as string;
    } else {
      const wanted = typeof section.parentId === 'string' ? section.parentId : '';
      const inBatch = batchSections.get(idKey(wanted));
      const inTree = records.section(wanted);
      const parent = inBatch ?? (inTree && inTree.deletedAt === null ? inTree : undefined);
      if (parent && parent.parentId !== null) throw badBackup('Konunun altına konu eklenemez.');
      if (!parent) throw missing('Yedekteki bir konunun bölümü bulunamadı.');
      notebookId = parent.notebookId;
      parentId = inBatch ? wanted : inTree!.id;
    }
    const color = isSectionColor(section.color) ? section.color : DEFAULT_SECTION_COLOR;
    batchSections.set(idKey(id), { notebookId, parentId });
    planned.push({ map: 'sections', id, values: { notebookId, parentId, name, color, position: sectionPosition, createdAt: now } });
  }

  const knownSection = (id: unknown) => typeof id === 'string' && (batchSections.has(idKey(id)) || records.section(id)?.deletedAt === null);
  const batchPages = new Map<string, string>();
  for (const page of pages) {
    const id = page.id as string;
    if (!knownSection(page.sectionId)) throw missing('Yedekteki bir sayfanın bölümü bulunamadı.');
    const sectionId = page.sectionId as string;
    let parentId: string | null = null;
    if (page.parentId !== undefined && page.parentId !== null) {
      const wanted = typeof page.parentId === 'string' ? page.parentId : '';
      const treeParent = records.page(wanted);
      const parentSection = batchPages.get(idKey(wanted)) ?? (treeParent?.deletedAt === null ? treeParent.sectionId : undefined);
      if (parentSection === undefined || idKey(parentSection) !== idKey(sectionId)) throw badBackup('Alt sayfa, üst sayfasıyla aynı yerde olmalı.');
      parentId = wanted;
    }
    const title = checkTitle(page.title);
    const pagePosition = checkPosition(page.position);
    const content = contents.get(idKey(id));
    const given = page.contentUpdatedAt;
    const contentUpdatedAt = content ? (typeof given === 'string' && !Number.isNaN(Date.parse(given)) ? given : now) : null;
    batchPages.set(idKey(id), sectionId);
    planned.push({
      map: 'pages',
      id,
      values: { sectionId, parentId, title, position: pagePosition, stickyCount: content?.summary.stickyCount ?? 0, createdAt: now, updatedAt: now, contentUpdatedAt },
    });
  }

  return {
    counts: { notebooks: notebooks.length, sections: sections.length, pages: pages.length },
    commit: () =>
      tree.commit(() => {
        for (const { map, id, values } of planned) tree.insert(tree.maps[map], id, values);
      }),
  };
}
