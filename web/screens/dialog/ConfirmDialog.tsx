import { useRef } from 'react';
import type { AppStore } from '../../state/AppStore';
import type { Dialog } from '../../state/types';
import { DialogFrame } from './DialogFrame';

/** Asks yes or no: the confirm button answers true, anything else false, once. */
export function ConfirmDialog({ store, dialog }: { store: AppStore; dialog: Dialog }) {
  const answered = useRef(false);
  const answer = (value: boolean) => {
    if (answered.current) return;
    answered.current = true;
    store.answerDialog(value);
    // A confirmation opened without a waiting question still has to go away.
    if (store.getState().dialog === dialog) store.closeDialog();
  };
  return (
    <DialogFrame
      title={String(dialog.title ?? '')}
      maxWidth={440}
      onClose={() => answer(false)}
      footer={
        <>
          <button type="button" className="btn" data-autofocus onClick={() => answer(false)}>
            Vazgeç
          </button>
          <button
            type="button"
            className={dialog.danger ? 'btn btn-danger' : 'btn btn-primary'}
            onClick={() => answer(true)}
          >
            {String(dialog.confirmText ?? 'Evet')}
          </button>
        </>
      }
    >
      <p className="confirm-message">{String(dialog.message ?? '')}</p>
    </DialogFrame>
  );
}
