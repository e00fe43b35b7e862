import type { PageRecord, SectionRecord } from './treeRecords';
import { sameId } from './uuid';

const changedAt = (page: PageRecord) => page.contentUpdatedAt ?? page.updatedAt;

/**
 * Page ids in the order their summaries are best built for the user: the pages of the open section
 * `sectionId` and of its sub-sections first, then the others by their last change, newest first;
 * pages in the trash come last, as only the trash listing shows them. Each group is newest first.
 */
export function indexOrder(records: { sections: readonly SectionRecord[]; pages: readonly PageRecord[] }, sectionId: string | null): string[] {
  const open = new Set<string>();
  if (sectionId !== null) {
    for (const section of records.sections) {
      if (sameId(section.id, sectionId) || (section.parentId !== null && sameId(section.parentId, sectionId))) open.add(section.id.toLowerCase());
    }
  }
  const rank = (page: PageRecord) => (page.deletedAt !== null ? 2 : open.has(page.sectionId.toLowerCase()) ? 0 : 1);
  return records.pages
    .map((page) => ({ id: page.id, rank: rank(page), at: changedAt(page) }))
    .sort((a, b) => a.rank - b.rank || (a.at < b.at ? 1 : a.at > b.at ? -1 : 0))
    .map((page) => page.id);
}
