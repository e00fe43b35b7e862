import { useEffect, useId, useRef, useState, type FormEvent } from 'react';
import type { AppStore } from '../../state/AppStore';
import type { SectionRow } from '../../state/types';
import { useAppSelector } from '../../state/useAppState';
import { failureText } from '../dialogs/failureText';
import { Icon } from '../Icon';
import { sectionColor } from '../sectionColors';
import '../dialogs/dialogs.css';
import './LockPanel.css';

/**
 * What the main area shows for a section whose lock is closed: the password field that opens it
 * and the way to the recovery key. Mount one per section so nothing typed carries over.
 */
export function LockPanel({ store, section }: { store: AppStore; section: SectionRow }) {
  const [password, setPassword] = useState('');
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const field = useRef<HTMLInputElement>(null);
  const titleId = useId();
  const dialogOpen = useAppSelector(store, (s) => s.dialog !== null);

  // The caret waits in the field, unless a dialog has it.
  useEffect(() => {
    if (!dialogOpen) field.current?.focus();
  }, [dialogOpen]);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy || password === '') return;
    setBusy(true);
    setProblem(null);
    try {
      await store.unlockSection(section.id, password);
    } catch (error) {
      setProblem(failureText(error));
      setPassword('');
      field.current?.focus();
    } finally {
      setBusy(false);
    }
  };

  return (
    <section className="lock-panel" aria-labelledby={titleId}>
      <span className="lock-panel-badge" style={{ background: sectionColor(section.color) }}>
        <Icon name="lock" size={28} />
      </span>
      <h2 id={titleId}>"{section.name}" bölümü kilitli</h2>
      <p>İçindekileri görmek için bölümün şifresini yaz. Kilit, uygulama kapanınca ya da bir süre kullanılmayınca yeniden kapanır.</p>
      <form className="lock-panel-form" onSubmit={(event) => void submit(event)}>
        <input
          ref={field}
          className="field"
          type="password"
          aria-label={`${section.name} bölümünün şifresi`}
          placeholder="Şifre"
          value={password}
          autoComplete="off"
          autoCapitalize="off"
          spellCheck={false}
          onChange={(event) => setPassword(event.currentTarget.value)}
        />
        <button type="submit" className="btn btn-primary" disabled={busy || password === ''}>
          {busy ? 'Açılıyor…' : 'Kilidi aç'}
        </button>
      </form>
      {problem && (
        <p className="dialog-alert" role="alert">
          {problem}
        </p>
      )}
      <button type="button" className="link-button" onClick={() => store.openDialog({ type: 'lockRecover', sectionId: section.id })}>
        Şifremi unuttum
      </button>
    </section>
  );
}
