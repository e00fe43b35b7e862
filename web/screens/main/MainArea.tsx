import type { AppStore } from '../../state/AppStore';
import { topSections } from '../../state/treeHelpers';
import { useAppSelector } from '../../state/useAppState';
import { LockPanel } from '../locks/LockPanel';
import { PageView } from '../page/PageView';
import { PageTabs } from './PageTabs';
import './MainArea.css';

/** The page tabs and the open page, or what stands in for a page when none is open. */
export function MainArea({ store }: { store: AppStore }) {
  const page = useAppSelector(store, (s) => s.pages.find((p) => p.id === s.activePageId) ?? null);
  const userId = useAppSelector(store, (s) => s.user?.id ?? '');
  const section = useAppSelector(store, (s) => s.sections.find((x) => x.id === s.sectionId) ?? null);
  const hasSections = useAppSelector(store, (s) => topSections(s.sections, s.notebookId).length > 0);
  return (
    <main className="main-area">
      <PageTabs store={store} />
      {page ? (
        <PageView key={page.id} store={store} page={page} userId={userId} />
      ) : section?.lock === 'closed' ? (
        <LockPanel key={section.id} store={store} section={section} />
      ) : hasSections ? (
        <div className="main-empty">
          <h2>Bu bölümde henüz konu yok</h2>
          <p>Konular solda alt alta durur; her konunun sayfaları üstte sekme olarak açılır.</p>
          <button type="button" className="btn btn-primary" onClick={() => void store.createPage()}>
            Yeni konu
          </button>
        </div>
      ) : (
        <div className="main-empty">
          <h2>Henüz bölüm yok</h2>
          <p>Önce soldaki + düğmesiyle bir bölüm ekle, sonra ilk sayfanı aç.</p>
        </div>
      )}
    </main>
  );
}
