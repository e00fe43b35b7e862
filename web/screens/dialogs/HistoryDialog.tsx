import type { AppStore } from '../../state/AppStore';
import type { Dialog } from '../../state/types';
import { useAppSelector } from '../../state/useAppState';
import { api } from '../../storage/ApiClient';
import { DialogFrame } from '../dialog/DialogFrame';
import { displayTitle } from '../displayTitle';
import { failureText } from './failureText';
import type { FeatureDialogProps } from './registry';
import { reopenDialog } from './reopenDialog';
import { shortDate } from './shortDate';
import { useLoaded } from './useLoaded';
import './dialogs.css';

/** A snapshot of a page as the history lists it. */
interface PageVersion {
  id: string;
  createdAt: string;
  title: string;
  excerpt: string;
}

/** Asks before turning the page back into a snapshot; declining opens the history again. */
async function restoreVersion(store: AppStore, dialog: Dialog, pageId: string, version: PageVersion): Promise<void> {
  const confirmed = await store.confirmDialog({
    title: 'Bu kopyaya dönülsün mü?',
    message: `Sayfa ${shortDate(version.createdAt)} tarihindeki hâline döner. Şimdiki hâli de geçmişe eklenir; istersen ona geri dönebilirsin.`,
    confirmText: 'Bu kopyaya dön',
  });
  if (!confirmed) {
    reopenDialog(store, { ...dialog });
    return;
  }
  try {
    await api.post(`/api/pages/${encodeURIComponent(pageId)}/versions/${encodeURIComponent(version.id)}/restore`);
    store.toast('Sayfa seçilen kopyaya döndürüldü.');
  } catch (error) {
    store.toast(failureText(error), 'error');
  }
}

/** The snapshots of a page (dialog value `{type: "history", pageId}`), newest first, each to return to. */
export function HistoryDialog({ store, dialog }: FeatureDialogProps) {
  const pageId = String(dialog.pageId ?? '');
  const title = useAppSelector(store, (s) => s.pages.find((p) => p.id === pageId)?.title ?? '');
  const [loaded] = useLoaded(() =>
    api.get(`/api/pages/${encodeURIComponent(pageId)}/versions`).then((answer) => answer.versions),
  );
  const versions = loaded.state === 'done' ? loaded.value : null;

  return (
    <DialogFrame title={`Sayfa geçmişi: ${displayTitle(title)}`} maxWidth={600} onClose={() => store.closeDialog()}>
      {loaded.state === 'loading' && <p className="dialog-note">Yükleniyor…</p>}
      {loaded.state === 'failed' && (
        <p className="dialog-alert" role="alert">
          {loaded.text}
        </p>
      )}
      {versions && versions.length === 0 && (
        <p className="dialog-note">Henüz kopya yok. Sayfa düzenlendikçe yaklaşık 10 dakikada bir kopya alınır.</p>
      )}
      {versions && versions.length > 0 && (
        <ul className="dialog-list">
          {versions.map((version) => (
            <li key={version.id} className="dialog-row">
              <div className="dialog-row-text">
                <div className="dialog-row-title">{shortDate(version.createdAt)}</div>
                <div className="dialog-row-meta history-excerpt">{version.excerpt.trim() === '' ? 'Boş sayfa' : version.excerpt}</div>
              </div>
              <button type="button" className="btn" onClick={() => void restoreVersion(store, dialog, pageId, version)}>
                Bu kopyaya dön
              </button>
            </li>
          ))}
        </ul>
      )}
    </DialogFrame>
  );
}
