import type { NotebookRow, PageRow, SectionRow } from './types';

/** Small tree rows for tests: ids are short readable names. */
export function notebook(id: string, position = 1): NotebookRow {
  return { id, name: id, position };
}

export function section(id: string, notebookId: string, position = 1, parentId: string | null = null, extra: Partial<SectionRow> = {}): SectionRow {
  return { id, notebookId, parentId, name: id, color: 'blue', position, ...extra };
}

export function page(id: string, sectionId: string, position = 1, parentId: string | null = null): PageRow {
  return {
    id,
    sectionId,
    parentId,
    title: id,
    position,
    stickyCount: 0,
    updatedAt: '2026-01-01T00:00:00.000Z',
    contentUpdatedAt: null,
  };
}
