import { useEffect, useState } from 'react';
import type { AppStore } from '../state/AppStore';
import { useAppSelector } from '../state/useAppState';
import { DialogHost } from './dialog/DialogHost';
import { MainArea } from './main/MainArea';
import { MenuHost } from './menu/MenuHost';
import { SectionRail } from './rail/SectionRail';
import { StatusBar } from './status/StatusBar';
import { TitleBar } from './titlebar/TitleBar';
import { Toasts } from './Toasts';
import { TreePanel } from './tree/TreePanel';
import { useNarrowWindow } from './useNarrowWindow';
import { useWindowHooks } from './windowHooks';
import './MainLayout.css';

/** The window once the tree is loaded: title bar, rail, tree panel, main area, status bar, dialogs, toasts. */
export function MainLayout({ store }: { store: AppStore }) {
  const sidebarOpen = useAppSelector(store, (s) => s.sidebarOpen);
  const narrow = useNarrowWindow();
  const panels = useFoldedPanels(store, narrow);
  useWindowHooks(store);
  useEffect(markTreeShown, []);
  return (
    <MenuHost>
      <div className="layout">
        <TitleBar store={store} panels={narrow ? panels : null} />
        <div className="layout-body">
          {!narrow && <SectionRail store={store} />}
          {!narrow && sidebarOpen && <TreePanel store={store} />}
          <MainArea store={store} />
          {narrow && panels.open && (
            <>
              <div className="panels-backdrop" onClick={panels.close} />
              <div
                className="panels-overlay"
                role="region"
                aria-label="Bölümler ve konular"
                // A topic chosen here is what the user came for, even the one already open.
                onClick={(event) => (event.target as Element).closest('.topic-open') && panels.close()}
              >
                <SectionRail store={store} />
                <TreePanel store={store} />
              </div>
            </>
          )}
        </div>
        <StatusBar store={store} />
      </div>
      <DialogHost store={store} />
      <Toasts store={store} />
    </MenuHost>
  );
}

/** The folded panels' overlay: open or not, and how the title bar toggles it. */
export interface FoldedPanels {
  open: boolean;
  toggle(): void;
  close(): void;
}

/**
 * The overlay state of the folded panels: closed when the window widens, when another page opens
 * (a topic chosen in it), and on Escape when no dialog is open.
 */
function useFoldedPanels(store: AppStore, narrow: boolean): FoldedPanels {
  const [open, setOpen] = useState(false);
  const pageId = useAppSelector(store, (s) => s.activePageId);
  useEffect(() => setOpen(false), [narrow, pageId]);
  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && !event.defaultPrevented && store.getState().dialog === null) setOpen(false);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [open, store]);
  return { open, toggle: () => setOpen((was) => !was), close: () => setOpen(false) };
}

/** Name of the performance mark set when the main layout with the tree is first on screen. */
export const TREE_SHOWN_MARK = 'velinto:agac-gosterildi';

let treeShown = false;

// Start-up measurements read this mark; it is set once per page load.
function markTreeShown(): void {
  if (treeShown) return;
  treeShown = true;
  performance.mark(TREE_SHOWN_MARK);
}
