import { useEffect, useRef, useState } from 'react';
import type { AppStore } from '../../state/AppStore';
import { api } from '../../storage/ApiClient';
import { DialogFrame } from '../dialog/DialogFrame';
import { Icon } from '../Icon';
import { displayTitle } from '../displayTitle';
import { failureText } from './failureText';
import type { FeatureDialogProps } from './registry';
import { reopenDialog } from './reopenDialog';
import { SectionDot } from './SectionDot';
import { shortDate } from './shortDate';
import { useLoaded } from './useLoaded';
import './dialogs.css';

/** A deleted page as the trash lists it. */
interface TrashedPage {
  id: string;
  title: string;
  deletedAt: string;
  sectionName: string;
  sectionColor: string;
}

const TRASH = { type: 'trash' } as const;

/** Asks before deleting a page for good; the trash opens again whatever the answer. */
async function deleteForGood(store: AppStore, page: TrashedPage): Promise<void> {
  const title = displayTitle(page.title);
  const confirmed = await store.confirmDialog({
    title: 'Kalıcı olarak silinsin mi?',
    message: `"${title}" ve geçmiş kopyaları kalıcı olarak silinir. Bu işlem geri alınamaz.`,
    confirmText: 'Kalıcı olarak sil',
    danger: true,
  });
  if (confirmed) {
    try {
      await api.del(`/api/pages/${encodeURIComponent(page.id)}?permanent=1`);
    } catch (error) {
      store.toast(failureText(error), 'error');
    }
  }
  reopenDialog(store, { ...TRASH });
}

/** Asks before emptying the trash of its `count` pages; the trash opens again whatever the answer. */
async function emptyTrash(store: AppStore, count: number): Promise<void> {
  const confirmed = await store.confirmDialog({
    title: 'Çöp kutusu boşaltılsın mı?',
    message: `Çöp kutusundaki ${count} sayfa kalıcı olarak silinir. Bu işlem geri alınamaz.`,
    confirmText: 'Çöp kutusunu boşalt',
    danger: true,
  });
  if (confirmed) {
    try {
      await api.del('/api/trash');
      store.toast('Çöp kutusu boşaltıldı.');
    } catch (error) {
      store.toast(failureText(error), 'error');
    }
  }
  reopenDialog(store, { ...TRASH });
}

/** The deleted pages, each to be restored or deleted for good, and the whole trash to be emptied. */
export function TrashDialog({ store }: FeatureDialogProps) {
  const [loaded, reload] = useLoaded(() => api.get('/api/trash').then((answer) => answer.pages));
  const [restoring, setRestoring] = useState<ReadonlySet<string>>(new Set());
  const pages = loaded.state === 'done' ? loaded.value : null;
  const contentRef = useRef<HTMLDivElement>(null);

  // A restored row takes its focused button with it; focus stays in the box so Escape and Tab still work.
  useEffect(() => {
    const focused = document.activeElement;
    if (focused === null || focused === document.body) contentRef.current?.closest<HTMLElement>('[role="dialog"]')?.focus();
  }, [pages]);

  const restore = async (page: TrashedPage) => {
    setRestoring((ids) => new Set(ids).add(page.id));
    try {
      await api.post(`/api/pages/${encodeURIComponent(page.id)}/restore`);
      await store.loadTree();
      await reload();
      store.toast('Sayfa geri alındı.');
    } catch (error) {
      store.toast(failureText(error), 'error');
    } finally {
      setRestoring((ids) => {
        const rest = new Set(ids);
        rest.delete(page.id);
        return rest;
      });
    }
  };

  return (
    <DialogFrame
      title="Çöp kutusu"
      maxWidth={620}
      onClose={() => store.closeDialog()}
      footer={
        <>
          {/* Emptying cannot be undone: a quiet action on the side, not the box's main button. */}
          <button
            type="button"
            className="btn btn-quiet dialog-foot-aside"
            disabled={!pages || pages.length === 0}
            onClick={() => pages && void emptyTrash(store, pages.length)}
          >
            Çöp kutusunu boşalt
          </button>
          <button type="button" className="btn" onClick={() => store.closeDialog()}>
            Kapat
          </button>
        </>
      }
    >
      <div ref={contentRef}>
        {loaded.state === 'loading' && <p className="dialog-note">Yükleniyor…</p>}
        {loaded.state === 'failed' && (
          <p className="dialog-alert" role="alert">
            {loaded.text}
          </p>
        )}
        {pages && pages.length === 0 && <p className="dialog-note">Çöp kutusu boş.</p>}
        {pages && pages.length > 0 && (
          <ul className="dialog-list">
            {pages.map((page) => {
              const title = displayTitle(page.title);
              const busy = restoring.has(page.id);
              return (
                <li key={page.id} className="dialog-row">
                  <SectionDot color={page.sectionColor} chip />
                  <div className="dialog-row-text">
                    <div className="dialog-row-title">{title}</div>
                    <div className="dialog-row-meta">
                      {page.sectionName} · {shortDate(page.deletedAt)} tarihinde silindi
                    </div>
                  </div>
                  <button type="button" className="btn" disabled={busy} onClick={() => void restore(page)}>
                    Geri al
                  </button>
                  <button
                    type="button"
                    className="icon-btn icon-btn-danger"
                    aria-label={`Kalıcı olarak sil: ${title}`}
                    title="Kalıcı olarak sil"
                    disabled={busy}
                    onClick={() => void deleteForGood(store, page)}
                  >
                    <Icon name="trash" />
                  </button>
                </li>
              );
            })}
          </ul>
        )}
      </div>
    </DialogFrame>
  );
}

