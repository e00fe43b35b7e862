import type { DeviceFileDoc } from './DeviceFileDoc';
import {
  applyTexts,
  closedSections,
  lockedPages,
  locks,
  markImages,
  misplacedTexts,
  removedLockPages,
  removeLock,
  sealedImages,
  sealedTexts,
  setLock,
  setLockPassword,
  type LockRecord,
  type MisplacedText,
  type TextChange,
} from './lockBookkeeping';
import { createNotebook, deleteNotebook, patchNotebook, type NotebookView } from './notebookOperations';
import { createPage, patchPage } from './pageOperations';
import { planImport, type ImportCounts, type ImportedContent } from './planImport';
import { createSection, deleteSection, patchSection, type SectionView } from './sectionOperations';
import { dropPristineSeed, markSeed, touchContent } from './seedOperations';
import { TreeCore, type PageView } from './TreeCore';
import { activePages, treeView, type TreeView } from './treeView';
import { deletePage, emptyTrash, purgePage, restorePage, trashRows, type TrashRow } from './trashOperations';
import type { NotebookRecord, PageRecord, SectionRecord } from './treeRecords';

/**
 * The notes tree: notebooks, sections and sub-sections, the page tree, trash, section locks,
 * sealed images, purged pages and welcome-notebook seeds, in one Yjs document stored as
 * `agac/<device>.yjs` per device. Reads apply every default and the tree's sort order; every
 * change checks all its rules, runs as one transaction and saves the tree file before it answers.
 * Failures are `ApiError`s with the user's Turkish message.
 */
export class NotesTree extends TreeCore {
  constructor(file: DeviceFileDoc) {
    super(file);
  }

  /** `{id?, name}` → the new notebook. */
  createNotebook(input: unknown): Promise<NotebookView> {
    return createNotebook(this, input);
  }

  /** `{name?, position?}` → the notebook as changed. */
  patchNotebook(id: string, input: unknown): Promise<NotebookView> {
    return patchNotebook(this, id, input);
  }

  deleteNotebook(id: string): Promise<void> {
    return deleteNotebook(this, id);
  }

  /** `{id?, notebookId, parentId?, name, color?}` → the new section or sub-section. */
  createSection(input: unknown): Promise<SectionView> {
    return createSection(this, input);
  }

  /** `{name?, color?, position?, parentId?}` → the section as changed (its plain name field). */
  patchSection(id: string, input: unknown): Promise<SectionView> {
    return patchSection(this, id, input);
  }

  deleteSection(id: string): Promise<void> {
    return deleteSection(this, id);
  }

  /** `{id?, sectionId, parentId?, title?}` → the new page's public row. */
  createPage(input: unknown): Promise<PageView> {
    return createPage(this, input);
  }

  /** `{title?, position?, sectionId?, parentId?}` → the page's public row as changed. */
  patchPage(id: string, input: unknown): Promise<PageView> {
    return patchPage(this, id, input);
  }

  /** Answers the ids moved to the trash. */
  deletePage(id: string): Promise<string[]> {
    return deletePage(this, id);
  }

  purgePage(id: string): Promise<void> {
    return purgePage(this, id);
  }

  restorePage(id: string): Promise<void> {
    return restorePage(this, id);
  }

  trash(): TrashRow[] {
    return trashRows(this);
  }

  /** Answers the purged ids. */
  emptyTrash(): Promise<string[]> {
    return emptyTrash(this);
  }

  tree(): TreeView {
    return treeView(this);
  }

  activePages(): PageView[] {
    return activePages(this);
  }

  /** The page's public row (trash included), or null. */
  page(id: string): PageView | null {
    const page = this.records().page(id);
    return page ? this.pageView(page) : null;
  }

  /** Every page record, sorted, with the title as read. */
  pageRows(): PageRecord[] {
    return this.records().pages.map((page) => ({ ...page, title: this.pageTitle(page) }));
  }

  /** Every section record, sorted, with the name as read. */
  sectionRows(): SectionRecord[] {
    return this.records().sections.map((section) => ({ ...section, name: this.sectionName(section) }));
  }

  notebookRows(): NotebookRecord[] {
    return [...this.records().notebooks];
  }

  /** Ids of the pages removed for good. */
  purgedIds(): string[] {
    return [...this.maps.purged.keys()];
  }

  /** No notebook, section or page record at all. */
  isEmpty(): boolean {
    return this.maps.notebooks.size === 0 && this.maps.sections.size === 0 && this.maps.pages.size === 0;
  }

  markSeed(notebookId: string, pageId: string, device: string, at: string): Promise<void> {
    return markSeed(this, notebookId, pageId, device, at);
  }

  /** Answers the page ids removed with this device's untouched welcome notebook, or none. */
  dropPristineSeed(device: string): Promise<string[]> {
    return dropPristineSeed(this, device);
  }

  touchContent(pageId: string, stickyCount: number, at: string): Promise<void> {
    return touchContent(this, pageId, stickyCount, at);
  }

  locks(): LockRecord[] {
    return locks(this);
  }

  lockedPages(): Map<string, string> {
    return lockedPages(this);
  }

  removedLockPages(): Map<string, string> {
    return removedLockPages(this);
  }

  closedSections(): number {
    return closedSections(this);
  }

  sealedTexts(): string[] {
    return sealedTexts(this);
  }

  misplacedTexts(): MisplacedText[] {
    return misplacedTexts(this);
  }

  applyTexts(changes: TextChange[]): Promise<void> {
    return applyTexts(this, changes);
  }

  setLock(sectionId: string, record: LockRecord, images: Record<string, string> = {}): Promise<void> {
    return setLock(this, sectionId, record, images);
  }

  setLockPassword(lockId: string, pw: LockRecord['pw']): Promise<void> {
    return setLockPassword(this, lockId, pw);
  }

  removeLock(sectionId: string, lockId: string, openKey: string): Promise<void> {
    return removeLock(this, sectionId, lockId, openKey);
  }

  sealedImages(): Map<string, string> {
    return sealedImages(this);
  }

  markImages(add: Record<string, string>, remove: string[]): Promise<void> {
    return markImages(this, add, remove);
  }

  /** Checks a restored batch; answers its counts and the commit that adds it. */
  planImport(batch: unknown, contents: Map<string, ImportedContent>): { counts: ImportCounts; commit: () => Promise<void> } {
    return planImport(this, batch, contents);
  }
}
