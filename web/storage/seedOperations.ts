import type { TreeCore } from './TreeCore';
import { idKey, type TreeRecords } from './treeRecords';

/** The welcome notebook a device created: its welcome page and the content time the page had then. */
export interface SeedRecord {
  device: string;
  page: string;
  at: string;
}

/** Name of the welcome notebook. */
export const WELCOME_NOTEBOOK = 'Defterim';
/** Its sections, in order, with their colours. */
export const WELCOME_SECTIONS = [
  { name: 'Genel', color: 'purple' },
  { name: 'İşler', color: 'orange' },
  { name: 'Fikirler', color: 'green' },
] as const;
/** Title of the welcome page (in the first section). */
export const WELCOME_PAGE = 'Hoş geldin';

function seedOf(value: unknown): SeedRecord | null {
  if (value === null || typeof value !== 'object') return null;
  const { device, page, at } = value as Record<string, unknown>;
  return typeof device === 'string' && typeof page === 'string' && typeof at === 'string' ? { device, page, at } : null;
}

/** Every seed by notebook id, in the map's order. */
export function seeds(tree: TreeCore): [string, SeedRecord][] {
  const found: [string, SeedRecord][] = [];
  tree.maps.seeds.forEach((value, notebookId) => {
    const seed = seedOf(value);
    if (seed) found.push([notebookId, seed]);
  });
  return found;
}

/** Records the welcome notebook this device created. */
export function markSeed(tree: TreeCore, notebookId: string, pageId: string, device: string, at: string): Promise<void> {
  return tree.commit(() => {
    tree.maps.seeds.set(notebookId, { device, page: pageId, at });
  });
}

/**
 * Stores a page's sticky count (when it differs) and content time. An edited welcome page is no
 * longer pristine, so every seed naming the page goes.
 */
export async function touchContent(tree: TreeCore, pageId: string, stickyCount: number, at: string): Promise<void> {
  if (!tree.records().page(pageId)) return;
  await tree.commit((records) => {
    const page = records.page(pageId);
    if (!page) return;
    const stored = tree.fields(tree.maps.pages, page.id);
    if (page.stickyCount !== stickyCount) stored.set('stickyCount', stickyCount);
    stored.set('contentUpdatedAt', at);
    for (const [notebookId, seed] of seeds(tree)) if (idKey(seed.page) === idKey(page.id)) tree.maps.seeds.delete(notebookId);
  });
}

function isPristine(tree: TreeCore, records: TreeRecords, notebookId: string, seed: SeedRecord): boolean {
  const notebook = records.notebook(notebookId);
  if (!notebook || notebook.deletedAt !== null || notebook.name !== WELCOME_NOTEBOOK) return false;
  if (!records.notebooks.some((other) => other.deletedAt === null && other !== notebook)) return false;
  const sections = records.sections.filter((section) => idKey(section.notebookId) === idKey(notebook.id));
  const names: readonly string[] = WELCOME_SECTIONS.map((section) => section.name);
  if (sections.length !== 3) return false;
  if (!sections.every((section) => section.parentId === null && section.deletedAt === null && names.includes(section.name))) return false;
  const keys = new Set(sections.map((section) => idKey(section.id)));
  const pages = records.pages.filter((page) => keys.has(idKey(page.sectionId)));
  if (pages.length !== 1) return false;
  const [page] = pages;
  return (
    idKey(page.id) === idKey(seed.page) &&
    page.deletedAt === null &&
    tree.pageTitle(page) === WELCOME_PAGE &&
    page.contentUpdatedAt === seed.at
  );
}

/**
 * Removes this device's first welcome notebook that nobody touched (another notebook exists, and
 * its sections and its one page are as created), with its page recorded as purged; answers the
 * removed page ids, or none.
 */
export function dropPristineSeed(tree: TreeCore, device: string): Promise<string[]> {
  return tree.commit((records) => {
    for (const [notebookId, seed] of seeds(tree)) {
      if (seed.device !== device || !isPristine(tree, records, notebookId, seed)) continue;
      const notebook = records.notebook(notebookId)!;
      const page = records.page(seed.page)!;
      tree.maps.pages.delete(page.id);
      tree.maps.purged.set(page.id, Date.now());
      for (const section of records.sections) {
        if (idKey(section.notebookId) === idKey(notebook.id)) tree.maps.sections.delete(section.id);
      }
      tree.maps.notebooks.delete(notebook.id);
      tree.maps.seeds.delete(notebookId);
      return [page.id];
    }
    return [];
  });
}
