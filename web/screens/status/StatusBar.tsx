import type { AppStore } from '../../state/AppStore';
import { topicOf } from '../../state/treeHelpers';
import type { AppState, PageStatus } from '../../state/types';
import { useAppSelector, useAppState } from '../../state/useAppState';
import { displayTitle } from '../displayTitle';
import { syncButtonText } from '../driveTexts';
import './StatusBar.css';

const TIME = new Intl.DateTimeFormat('tr-TR', { hour: '2-digit', minute: '2-digit' });

/** The status bar's save text of the open page, or null when there is nothing to say. */
export function saveText(status: PageStatus): string | null {
  switch (status.saveState) {
    case 'saving':
      return 'Kaydediliyor…';
    case 'loading':
      return 'Yükleniyor…';
    case 'error':
      return 'Kaydedilemedi, yeniden deneniyor…';
    default:
      return status.savedAt ? `Kaydedildi ${TIME.format(new Date(status.savedAt))}` : null;
  }
}

/** "<section> › <topic> › <page>", the topic only when the page is not the topic itself. */
export function breadcrumb(state: Pick<AppState, 'sections' | 'pages'>, pageId: string): string {
  const page = state.pages.find((p) => p.id === pageId);
  if (!page) return '';
  const section = state.sections.find((s) => s.id === page.sectionId);
  const top = section?.parentId ? state.sections.find((s) => s.id === section.parentId) : section;
  const topicId = topicOf(state, pageId);
  const topic = topicId && topicId !== pageId ? state.pages.find((p) => p.id === topicId) : undefined;
  return [top?.name ?? '', ...(topic ? [displayTitle(topic.title)] : []), displayTitle(page.title)].join(' › ');
}

/**
 * The bottom bar: save text, breadcrumb, word count, the line-number switch, and the sync button
 * while a drive is connected or connecting, else where the notes live.
 */
export function StatusBar({ store }: { store: AppStore }) {
  const state = useAppState(store);
  const activePageId = useAppSelector(store, (s) => s.activePageId);
  const open = activePageId !== null && state.pages.some((p) => p.id === activePageId);
  const drive = state.drive;
  const text = open ? saveText(state.status) : null;
  return (
    <footer className="statusbar">
      {open && (
        <>
          {text && <span className={state.status.saveState === 'error' ? 'status-save problem' : 'status-save'}>{text}</span>}
          <span className="status-crumb">{breadcrumb(state, activePageId!)}</span>
          <span>{state.status.words} sözcük</span>
        </>
      )}
      <span className="statusbar-gap" />
      <button
        type="button"
        className="status-button"
        title="Paragraf numaralarını aç ya da kapat"
        onClick={() => store.setLineNumbers(!state.lineNumbers)}
      >
        {state.lineNumbers ? 'Satır no: açık' : 'Satır no: kapalı'}
      </button>
      {drive !== null && drive.state !== 'off' ? (
        <button
          type="button"
          className={drive.state === 'error' || drive.state === 'expired' ? 'status-button warning' : 'status-button'}
          title="Drive ile eşitleme"
          onClick={() => store.openDialog({ type: 'drive' })}
        >
          {syncButtonText(drive.state, drive)}
        </button>
      ) : (
        <span>Bu cihazda</span>
      )}
    </footer>
  );
}
