import { useEffect, useState, type ComponentType } from 'react';
import { currentEditor, sealedImageResolver } from '../editor';
import { failureText } from '../screens/dialogs/failureText';
import type { FeatureDialogProps } from '../screens/dialogs/registry';
import { useAppSelector } from '../state/useAppState';
import { api } from '../storage/ApiClient';
import { OPENING_TOOL, type DrawingEditorProps } from './DrawingWindow';
import { fetchDrawing } from './fetchDrawing';
import { loadDrawingEditor } from './loadDrawingEditor';
import { pictureWidth } from './pictureWidth';
import { saveDrawing, type DrawingPage } from './saveDrawing';
import './drawing.css';

export const OPENING_DRAWING = 'Çizim açılıyor…';
export const DRAWING_UNREADABLE = 'Çizim açılamadı.';

/** The edited drawing's picture and its pixel width; null for a new drawing. */
type OldPicture = { blob: Blob; width: number | null } | null;

/**
 * The `drawing` dialog (`pageId`, and `src` of the drawing edited or null): fetches the old
 * picture and loads the drawing editor side by side, showing what it waits for, then hands the
 * editor the picture and puts what it saves into the page. A picture that cannot be fetched
 * closes the dialog with a toast; answers arriving after the dialog closed are dropped.
 */
export function DrawingDialog({ store, dialog }: FeatureDialogProps) {
  const pageId = String(dialog.pageId);
  const src = typeof dialog.src === 'string' ? dialog.src : null;
  const theme = useAppSelector(store, (s) => s.theme);
  const [picture, setPicture] = useState<OldPicture | 'fetching'>(src ? 'fetching' : null);
  const [Editor, setEditor] = useState<ComponentType<DrawingEditorProps> | null>(null);

  useEffect(() => {
    let open = true;
    const fail = (text: string) => {
      if (!open) return;
      store.toast(text, 'error');
      if (store.getState().dialog === dialog) store.closeDialog();
    };
    loadDrawingEditor().then(
      (loaded) => open && setEditor(() => loaded),
      (error: unknown) => fail(failureText(error)),
    );
    if (src) {
      fetchDrawing(src, sealedImageResolver())
        .then(async (blob) => ({ blob, width: await pictureWidth(blob) }))
        .then(
          (fetched) => open && setPicture(fetched),
          () => fail(DRAWING_UNREADABLE),
        );
    }
    return () => {
      open = false;
    };
  }, [store, dialog, src]);

  if (picture === 'fetching' || !Editor) {
    return (
      <div className="drawing-panel" role="dialog" aria-modal="true" aria-label="Çizim">
        <p role="status">{picture === 'fetching' ? OPENING_DRAWING : OPENING_TOOL}</p>
      </div>
    );
  }

  const page: DrawingPage = {
    editor: () => currentEditor.get(),
    openPageId: () => store.getState().activePageId,
    upload: (file, id) => api.uploadImage(file, id),
    toast: (text) => store.toast(text),
  };
  const close = () => {
    if (store.getState().dialog === dialog) store.closeDialog();
  };
  return (
    <Editor
      source={picture?.blob ?? null}
      theme={theme}
      onClose={close}
      onError={(text) => store.toast(text, 'error')}
      onSave={async (result) => {
        await saveDrawing({ pageId, src, oldPictureWidth: picture?.width ?? null }, result, page);
        close();
      }}
    />
  );
}
