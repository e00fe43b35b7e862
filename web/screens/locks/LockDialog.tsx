import { useEffect, useId, useRef, useState, type FormEvent, type ReactNode } from 'react';
import type { AppStore } from '../../state/AppStore';
import type { Dialog, SectionRow } from '../../state/types';
import { useAppSelector } from '../../state/useAppState';
import { DialogFrame } from '../dialog/DialogFrame';
import { failureText } from '../dialogs/failureText';
import { newPasswordProblem } from './passwordRules';
import '../dialogs/dialogs.css';
import './locks.css';

/** The section a lock dialog is about, or null once it is gone from the tree. */
export function useDialogSection(store: AppStore, dialog: Dialog): SectionRow | null {
  const section = useAppSelector(store, (s) => s.sections.find((x) => x.id === dialog.sectionId) ?? null);
  // A section deleted meanwhile (here or on another device) leaves nothing to ask about.
  useEffect(() => {
    if (!section && store.getState().dialog === dialog) store.closeDialog();
  }, [store, dialog, section]);
  return section;
}

/**
 * Ends a lock dialog's flow once its request succeeded: the tree reloaded when the lock's state
 * changed, the toast, and the dialog closed unless the user has moved on to another.
 */
export async function finishLockDialog(store: AppStore, dialog: Dialog, message: string, reloadTree = true): Promise<void> {
  // The request has succeeded; a tree that fails to load now is loaded again on the service's next change.
  if (reloadTree) await store.loadTree().catch(() => undefined);
  store.toast(message);
  if (store.getState().dialog === dialog) store.closeDialog();
}

export interface LockDialogProps {
  store: AppStore;
  title: string;
  submitText: string;
  danger?: boolean;
  /** Keeps the submit button disabled (an empty field, an unticked box). */
  submitDisabled?: boolean;
  /** Checks the fields before anything is sent: the problem to show, or null. */
  check?: () => string | null;
  /** The request; its failure is shown under the form, which is then enabled again. */
  send: () => Promise<void>;
  children: ReactNode;
}

/**
 * The box every lock dialog is drawn in: a form with "Vazgeç" and its submit button ("Bekle…"
 * while the request runs), and an alert line under the form for what went wrong.
 */
export function LockDialog({ store, title, submitText, danger, submitDisabled, check, send, children }: LockDialogProps) {
  const formId = useId();
  const formRef = useRef<HTMLFormElement>(null);
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const refocus = useRef(false);

  // The fields were disabled while the request ran; after a failure the caret goes back into the form.
  useEffect(() => {
    if (busy || !refocus.current) return;
    refocus.current = false;
    formRef.current?.querySelector<HTMLElement>('input:not([disabled]):not([type="checkbox"])')?.focus();
  }, [busy]);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy || submitDisabled) return;
    const found = check?.() ?? null;
    setProblem(found);
    if (found) return;
    setBusy(true);
    try {
      await send();
    } catch (error) {
      setProblem(failureText(error));
      refocus.current = true;
    } finally {
      setBusy(false);
    }
  };

  return (
    <DialogFrame
      title={title}
      maxWidth={460}
      onClose={() => store.closeDialog()}
      footer={
        <>
          <button type="button" className="btn" onClick={() => store.closeDialog()}>
            Vazgeç
          </button>
          <button
            type="submit"
            form={formId}
            className={danger ? 'btn btn-danger' : 'btn btn-primary'}
            disabled={busy || submitDisabled}
          >
            {busy ? 'Bekle…' : submitText}
          </button>
        </>
      }
    >
      <form id={formId} ref={formRef} onSubmit={(event) => void submit(event)}>
        <fieldset className="lock-form" disabled={busy}>
          {children}
        </fieldset>
      </form>
      {problem && (
        <p className="dialog-alert" role="alert">
          {problem}
        </p>
      )}
    </DialogFrame>
  );
}

/** A labelled field of a lock form; passwords are neither completed nor spell-checked. */
export function LockField({
  label,
  value,
  onChange,
  type = 'password',
  placeholder,
}: {
  label: string;
  value: string;
  onChange: (value: string) => void;
  type?: 'password' | 'text';
  placeholder?: string;
}) {
  const id = useId();
  return (
    <div className="lock-field">
      <label className="field-label" htmlFor={id}>
        {label}
      </label>
      <input
        id={id}
        className="field"
        type={type}
        value={value}
        placeholder={placeholder}
        autoComplete="off"
        autoCapitalize="off"
        spellCheck={false}
        onChange={(event) => onChange(event.currentTarget.value)}
      />
    </div>
  );
}

/** A new password typed twice: the two fields' values and what is wrong with them. */
export function useNewPassword() {
  const [password, setPassword] = useState('');
  const [repeat, setRepeat] = useState('');
  return { password, repeat, setPassword, setRepeat, problem: () => newPasswordProblem(password, repeat) };
}

/** The labels of a new password that replaces one. */
export const NEW_PASSWORD_LABELS = ['Yeni şifre (en az 6 karakter)', 'Yeni şifre (yeniden)'] as const;

/** The two fields of a new password, under the labels given. */
export function NewPasswordFields({
  value,
  labels,
}: {
  value: ReturnType<typeof useNewPassword>;
  labels: readonly [first: string, again: string];
}) {
  return (
    <>
      <LockField label={labels[0]} value={value.password} onChange={value.setPassword} />
      <LockField label={labels[1]} value={value.repeat} onChange={value.setRepeat} />
    </>
  );
}
