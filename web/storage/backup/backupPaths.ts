import { markdownFileName } from '../../editor/markdownFileName';
import { UNTITLED_PAGE } from '../../editor/pageToMarkdown';
import type { BackupDocument, BackupPage } from '../backupExport';
import { idKey } from '../treeRecords';

/** Where a page's Markdown file lies in the archive: folder parts under `sayfalar` and the file name stem. */
export interface PagePath {
  folders: string[];
  name: string;
}

const UNKNOWN_NOTEBOOK = 'Defter';
const UNKNOWN_SECTION = 'Bölüm';

/** The stem a page's title gives, before it is made unique. */
export function pageStem(title: string): string {
  const trimmed = title.trim();
  return markdownFileName(trimmed === '' ? UNTITLED_PAGE : trimmed);
}

/**
 * The function that answers the archive path of each page of the document; asked for the pages
 * in position order (a parent is placed when its first sub-page is asked for), it names them as
 * below, and a page asked for again keeps its path. A root page lies in its
 * notebook's folder, then its top-level section's when it is in a sub-section, then its section's;
 * a sub-page lies in its parent's folder, in a folder named as the parent's file. Names are made
 * unique as "name (2)", "name (3)", … in page position order, comparing whole paths in Turkish
 * lower case. Parent chains that loop (left by concurrent moves on two devices) are cut where the
 * loop closes: that page is placed as a root page.
 */
export function pagePaths(doc: Pick<BackupDocument, 'notebooks' | 'sections' | 'pages'>): (page: BackupPage) => PagePath {
  const notebooks = new Map(doc.notebooks.map((notebook) => [idKey(notebook.id), notebook]));
  const sections = new Map(doc.sections.map((section) => [idKey(section.id), section]));
  const pages = new Map(doc.pages.map((page) => [idKey(page.id), page]));
  const taken = new Set<string>();
  const paths = new Map<string, PagePath>();
  const visiting = new Set<string>();

  const sectionFolders = new Map<string, string[]>();
  const rootFolders = (page: BackupPage): string[] => {
    let folders = sectionFolders.get(idKey(page.sectionId));
    if (!folders) sectionFolders.set(idKey(page.sectionId), (folders = sectionFolder(page.sectionId)));
    return folders;
  };
  const sectionFolder = (sectionId: string): string[] => {
    const section = sections.get(idKey(sectionId));
    const top = section?.parentId ? sections.get(idKey(section.parentId)) : section;
    const notebook = top ? notebooks.get(idKey(top.notebookId)) : undefined;
    const folders = [markdownFileName(notebook?.name ?? UNKNOWN_NOTEBOOK)];
    if (section?.parentId) folders.push(markdownFileName(top?.name ?? UNKNOWN_SECTION));
    folders.push(markdownFileName(section?.name ?? UNKNOWN_SECTION));
    return folders;
  };

  const place = (page: BackupPage): PagePath => {
    const key = idKey(page.id);
    const known = paths.get(key);
    if (known) return known;
    visiting.add(key);
    const parent = page.parentId === null ? undefined : pages.get(idKey(page.parentId));
    let folders: string[];
    if (parent && !visiting.has(idKey(parent.id))) {
      const above = place(parent);
      folders = [...above.folders, above.name];
    } else {
      folders = rootFolders(page);
    }
    visiting.delete(key);
    const stem = pageStem(page.title);
    // Locale-aware lower-casing is slow; the suffix " (n)" has no letters, so the parts are lowered once.
    const lowered = `${folders.join('/')}/${stem}`.toLocaleLowerCase('tr-TR');
    let n = 1;
    while (taken.has(n === 1 ? lowered : `${lowered} (${n})`)) n++;
    taken.add(n === 1 ? lowered : `${lowered} (${n})`);
    const path = { folders, name: n === 1 ? stem : `${stem} (${n})` };
    paths.set(key, path);
    return path;
  };

  return place;
}

/** The pages in `position` order; equal positions keep the document's order. */
export function byPosition<T extends { position: number }>(pages: readonly T[]): T[] {
  return [...pages].sort((a, b) => a.position - b.position);
}
