import type { AppStore } from '../../state/AppStore';
import type { SaveState } from '../../state/types';
import { useAppSelector } from '../../state/useAppState';
import { canShowDialog } from '../dialog/DialogHost';
import { Icon } from '../Icon';
import type { FoldedPanels } from '../MainLayout';
import { useOpenMenu } from '../menu/MenuHost';
import { notebookMenu } from '../menus/notebookMenu';
import { settingsMenu } from '../menus/settingsMenu';
import './TitleBar.css';

/** The title bar's words for each save state. */
export const SAVE_LABELS: Record<SaveState, string> = {
  idle: 'Hazır',
  loading: 'Yükleniyor…',
  saved: 'Kaydedildi',
  saving: 'Kaydediliyor…',
  error: 'Kaydedilemedi',
};

/**
 * The top bar: tree toggle (in a narrow window, `panels`: it opens the folded panels' overlay), name, notebook menu, save state, search, quick note, theme, board, settings. */
export function TitleBar({ store, panels }: { store: AppStore; panels: FoldedPanels | null }) {
  const openMenu = useOpenMenu();
  const notebookName = useAppSelector(store, (s) => s.notebooks.find((n) => n.id === s.notebookId)?.name ?? null);
  const saveState = useAppSelector(store, (s) => s.status.saveState);
  const theme = useAppSelector(store, (s) => s.theme);
  const sidebarOpen = useAppSelector(store, (s) => s.sidebarOpen);
  const stickyTotal = useAppSelector(store, (s) => s.pages.reduce((sum, p) => sum + (p.stickyCount > 0 ? p.stickyCount : 0), 0));
  const dotClass = saveState === 'saving' || saveState === 'loading' ? ' busy' : saveState === 'error' ? ' problem' : '';

  return (
    <header className="titlebar">
      <button
        type="button"
        className="icon-button"
        aria-label="Defter ağacını aç ya da kapat"
        title="Defter ağacını aç ya da kapat"
        aria-expanded={panels ? panels.open : sidebarOpen}
        onClick={() => (panels ? panels.toggle() : store.toggleSidebar())}
      >
        <Icon name="sidebar" />
      </button>
      <div className="brand">
        <span className="brand-mark" aria-hidden="true">
          V
        </span>
        <span className="brand-name">Velinto</span>
      </div>
      <button
        type="button"
        className="notebook-button"
        aria-haspopup="menu"
        onClick={(event) => openMenu({ entries: notebookMenu(store), anchor: { kind: 'button', element: event.currentTarget } })}
      >
        <Icon name="notebook" />
        <span className="notebook-name">{notebookName ?? 'Defter seç'}</span>
        <Icon name="chevron" size={14} />
      </button>
      <span className="save-state" role="status">
        <span className={'save-dot' + dotClass} aria-hidden="true" />
        <span className="titlebar-label">{SAVE_LABELS[saveState]}</span>
      </span>
      <div className="titlebar-gap" />
      <button
        type="button"
        className="search-button"
        aria-label="Sayfa, not ya da post-it ara"
        onClick={() => store.openDialog({ type: 'search' })}
      >
        <Icon name="search" />
        <span className="search-text">Sayfa, not ya da post-it ara</span>
        <kbd>Ctrl K</kbd>
      </button>
      <div className="titlebar-gap" />
      <button type="button" className="icon-button quick-note" title="Hızlı not (Alt+N)" onClick={() => void store.quickNote()}>
        <Icon name="bolt" />
        <span className="titlebar-label">Hızlı not</span>
      </button>
      <div className="theme-switch" role="group">
        <button type="button" aria-pressed={theme === 'light'} onClick={() => store.setTheme('light')}>
          Açık
        </button>
        <button type="button" aria-pressed={theme === 'dark'} onClick={() => store.setTheme('dark')}>
          Koyu
        </button>
      </div>
      <button
        type="button"
        className="icon-button"
        title="Bütün post-it'ler"
        disabled={!canShowDialog('board')}
        onClick={() => store.openDialog({ type: 'board' })}>
        <Icon name="board" />
        <span className="titlebar-label">Pano</span>
        <span className="count-badge">{stickyTotal}</span>
      </button>
      <button
        type="button"
        className="icon-button"
        aria-label="Ayarlar ve hesap"
        title="Ayarlar ve hesap"
        aria-haspopup="menu"
        onClick={(event) =>
          openMenu({
            entries: settingsMenu(store, canShowDialog),
            anchor: { kind: 'button', element: event.currentTarget, alignRight: true },
          })
        }
      >
        <Icon name="settings" />
      </button>
    </header>
  );
}
