import type { NotebookView } from '../storage/notebookOperations';
import type { PageView } from '../storage/TreeCore';
import type { SectionTreeRow, TreeView } from '../storage/treeView';
import type { DriveStatus } from './DriveService';

/** The tree view's rows, as the local notes service answers GET /api/tree. */
export type NotebookRow = NotebookView;
export type SectionRow = SectionTreeRow;
export type PageRow = PageView;
export type { TreeView };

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
  /** A button in the toast (such as "Geri al"); choosing it dismisses the toast. */
  action?: ToastAction;
}

export interface ToastAction {
  label: string;
  run: () => void;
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
  /** The sync service's status; null when this program has no sync service. */
  drive: DriveStatus | null;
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
