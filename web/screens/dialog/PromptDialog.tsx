import { useId, useRef, useState, type FormEvent } from 'react';
import type { AppStore } from '../../state/AppStore';
import type { Dialog } from '../../state/types';
import { DialogFrame } from './DialogFrame';

const MAX_LENGTH = 120;

/**
 * Asks for one line of text. Submitting answers the trimmed text; every other way of closing
 * answers nothing. The answer is given once, however many ways the user tries.
 */
export function PromptDialog({ store, dialog }: { store: AppStore; dialog: Dialog }) {
  const title = String(dialog.title ?? '');
  const label = String(dialog.label ?? '');
  const confirmText = String(dialog.confirmText ?? 'Tamam');
  const placeholder = typeof dialog.placeholder === 'string' ? dialog.placeholder : undefined;
  const [text, setText] = useState(() => String(dialog.initial ?? '').slice(0, MAX_LENGTH));
  const answered = useRef(false);
  const formId = useId();
  const fieldId = useId();

  const answer = (value: string | null) => {
    if (answered.current) return;
    answered.current = true;
    if (value !== null) store.answerDialog(value);
    if (store.getState().dialog === dialog) store.closeDialog();
  };
  const blank = text.trim() === '';
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!blank) answer(text.trim());
  };

  return (
    <DialogFrame
      title={title}
      maxWidth={420}
      onClose={() => answer(null)}
      footer={
        <>
          <button type="button" className="btn" onClick={() => answer(null)}>
            Vazgeç
          </button>
          <button type="submit" form={formId} className="btn btn-primary" disabled={blank}>
            {confirmText}
          </button>
        </>
      }
    >
      <form id={formId} onSubmit={submit}>
        <label className="field-label" htmlFor={fieldId}>
          {label}
        </label>
        <input
          id={fieldId}
          className="field"
          type="text"
          value={text}
          maxLength={MAX_LENGTH}
          placeholder={placeholder}
          autoComplete="off"
          data-autofocus
          onFocus={(event) => event.currentTarget.select()}
          onChange={(event) => setText(event.currentTarget.value)}
        />
      </form>
    </DialogFrame>
  );
}
