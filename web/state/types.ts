/** A notebook as the tree view lists it. */
export interface NotebookRow {
  id: string;
  name: string;
  position: number;
}

/** A section or sub-section as the tree view lists it; `lock` only on locked top-level sections. */
export interface SectionRow {
  id: string;
  notebookId: string;
  parentId: string | null;
  name: string;
  color: string;
  position: number;
  lock?: 'open' | 'closed';
}

/** A page's public row. */
export interface PageRow {
  id: string;
  sectionId: string;
  parentId: string | null;
  title: string;
  position: number;
  stickyCount: number;
  updatedAt: string;
  contentUpdatedAt: string | null;
}

/** The answer of GET /api/tree. */
export interface TreeView {
  notebooks: NotebookRow[];
  sections: SectionRow[];
  pages: PageRow[];
}

export interface User {
  id: string;
  email: string;
  displayName: string;
}

export type SaveState = 'idle' | 'loading' | 'saving' | 'saved' | 'error';

export interface Toast {
  id: number;
  text: string;
  kind: 'info' | 'error';
}

/** The open dialog; screens switch on `type`. */
export interface Dialog {
  type: string;
  [key: string]: unknown;
}

export interface PageStatus {
  saveState: SaveState;
  words: number;
  savedAt: string | null;
}

/** The interface preferences kept per user under `kv.ui.<user id>`. */
export interface UiPrefs {
  notebookId: string | null;
  sectionId: string | null;
  recent: string[];
  activePageId: string | null;
  lastPage: Record<string, string>;
  sidebarOpen: boolean;
  collapsed: Record<string, boolean>;
  lineNumbers: boolean;
}

/** The application's one state record; replaced as a whole on every change. */
export interface AppState extends UiPrefs {
  authReady: boolean;
  bootError: string | null;
  user: User | null;
  features: Record<string, boolean>;
  treeLoaded: boolean;
  notebooks: NotebookRow[];
  sections: SectionRow[];
  pages: PageRow[];
  drive: unknown;
  theme: 'light' | 'dark';
  dialog: Dialog | null;
  toasts: Toast[];
  pendingFocus: { pageId: string; target: 'editor' | 'title' } | null;
  find: { withReplace: boolean; seq: number } | null;
  status: PageStatus;
}

export const UI_PREF_KEYS = [
  'notebookId',
  'sectionId',
  'recent',
  'activePageId',
  'lastPage',
  'sidebarOpen',
  'collapsed',
  'lineNumbers',
] as const satisfies readonly (keyof UiPrefs)[];

export function defaultUiPrefs(): UiPrefs {
  return {
    notebookId: null,
    sectionId: null,
    recent: [],
    activePageId: null,
    lastPage: {},
    sidebarOpen: true,
    collapsed: {},
    lineNumbers: true,
  };
}
