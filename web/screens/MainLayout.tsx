import { useEffect } from 'react';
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
import { useWindowHooks } from './windowHooks';
import './MainLayout.css';

/** The window once the tree is loaded: title bar, rail, tree panel, main area, status bar, dialogs, toasts. */
export function MainLayout({ store }: { store: AppStore }) {
  const sidebarOpen = useAppSelector(store, (s) => s.sidebarOpen);
  useWindowHooks(store);
  useEffect(markTreeShown, []);
  return (
    <MenuHost>
      <div className="layout">
        <TitleBar store={store} />
        <div className="layout-body">
          <SectionRail store={store} />
          {sidebarOpen && <TreePanel store={store} />}
          <MainArea store={store} />
        </div>
        <StatusBar store={store} />
      </div>
      <DialogHost store={store} />
      <Toasts store={store} />
    </MenuHost>
  );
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
