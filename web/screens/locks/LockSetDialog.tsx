import { useId, useState } from 'react';
import type { AppStore } from '../../state/AppStore';
import type { Dialog, SectionRow } from '../../state/types';
import { useAppSelector } from '../../state/useAppState';
import { failureText } from '../dialogs/failureText';
import { retentionNote } from '../driveTexts';
import type { FeatureDialogProps } from '../dialogs/registry';
import { ResultLine, type Result } from '../dialogs/ResultLine';
import { finishLockDialog, LockDialog, NewPasswordFields, useDialogSection, useNewPassword } from './LockDialog';
import { saveRecoveryKey } from './recoveryKeyFile';

/**
 * Puts a password on a section in two steps: the password, which the service answers with the
 * recovery key, then the key shown once with a promise to keep it. Only the second step sets the
 * lock, so closing the dialog in between leaves the section as it was; the key lives only in
 * this dialog's state.
 */
export function LockSetDialog({ store, dialog }: FeatureDialogProps) {
  const section = useDialogSection(store, dialog);
  const [recoveryKey, setRecoveryKey] = useState<string | null>(null);
  if (!section) return null;
  return recoveryKey === null ? (
    <PasswordStep store={store} section={section} onKey={setRecoveryKey} />
  ) : (
    <KeyStep store={store} dialog={dialog} section={section} recoveryKey={recoveryKey} />
  );
}

function PasswordStep({ store, section, onKey }: { store: AppStore; section: SectionRow; onKey: (key: string) => void }) {
  const newPassword = useNewPassword();
  const retention = retentionNote(useAppSelector(store, (s) => s.drive));
  return (
    <LockDialog
      store={store}
      title={`"${section.name}" bölümüne şifre koy`}
      submitText="Devam"
      check={newPassword.problem}
      send={async () => {
        const answer = await store.deps.api.post(`/api/sections/${encodeURIComponent(section.id)}/lock`, { password: newPassword.password });
        onKey(answer.recoveryKey);
      }}
    >
      <p>
        Bu bölümün konuları, sayfaları, sayfa geçmişi ve resimleri şifrelenir: bu bilgisayarda da, eşitleniyorsa bulutta da
        şifre olmadan okunamaz. Bölümün adı görünür kalır.
      </p>
      <NewPasswordFields value={newPassword} labels={['Şifre (en az 6 karakter)', 'Şifre (yeniden)']} />
      <p className="dialog-note">
        Uzun bir şifre seç (birkaç sözcük olabilir): dosyalara ulaşan biri kısa şifreyi deneyerek bulabilir.
      </p>
      {retention && <p className="dialog-note">{retention}</p>}
    </LockDialog>
  );
}

function KeyStep({ store, dialog, section, recoveryKey }: { store: AppStore; dialog: Dialog; section: SectionRow; recoveryKey: string }) {
  const [kept, setKept] = useState(false);
  const [fileLine, setFileLine] = useState<Result>(null);
  const keyFieldId = useId();

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(recoveryKey);
      store.toast('Kurtarma anahtarı panoya kopyalandı.');
    } catch {
      store.toast('Kopyalanamadı; anahtarı elle seçip kopyala.', 'error');
    }
  };

  const saveToFile = async () => {
    setFileLine(null);
    try {
      const outcome = await saveRecoveryKey(section.name, recoveryKey);
      if (outcome.kind === 'saved') setFileLine({ text: `Kaydedildi: ${outcome.path}`, alert: false });
    } catch (error) {
      setFileLine({ text: failureText(error), alert: true });
    }
  };

  return (
    <LockDialog
      store={store}
      title="Kurtarma anahtarını kaydet"
      submitText="Şifreyi koy"
      submitDisabled={!kept}
      send={async () => {
        await store.deps.api.post(`/api/sections/${encodeURIComponent(section.id)}/lock`, { confirm: true });
        await finishLockDialog(
          store,
          dialog,
          `"${section.name}" bölümüne şifre kondu. Bölüm şu an açık; kilitlemek için bölüm menüsünde "Şimdi kilitle".`,
        );
      }}
    >
      <p>
        Şifreyi unutursan bölümü <strong>yalnız bu anahtar</strong> açar. Bir kâğıda yaz ya da güvenli bir yere kaydet; bu
        notların içine koyma. Anahtar bir daha gösterilmez.
      </p>
      <div className="lock-field">
        <label className="field-label" htmlFor={keyFieldId}>
          Kurtarma anahtarı
        </label>
        <input
          id={keyFieldId}
          className="field lock-key"
          type="text"
          readOnly
          value={recoveryKey}
          spellCheck={false}
          onFocus={(event) => event.currentTarget.select()}
        />
      </div>
      <div className="lock-actions">
        <button type="button" className="btn" onClick={() => void copy()}>
          Kopyala
        </button>
        <button type="button" className="btn" onClick={() => void saveToFile()}>
          Dosyaya kaydet
        </button>
      </div>
      <ResultLine result={fileLine} />
      <label className="lock-check">
        <input type="checkbox" checked={kept} onChange={(event) => setKept(event.currentTarget.checked)} />
        <span>Anahtarı kaydettim. Şifreyi de anahtarı da kaybedersem bu bölümün bir daha açılamayacağını biliyorum.</span>
      </label>
      <p className="dialog-note">Vazgeçersen şifre konmaz.</p>
    </LockDialog>
  );
}
