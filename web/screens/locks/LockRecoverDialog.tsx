import { useState } from 'react';
import type { FeatureDialogProps } from '../dialogs/registry';
import { finishLockDialog, LockDialog, LockField, NewPasswordFields, NEW_PASSWORD_LABELS, useDialogSection, useNewPassword } from './LockDialog';

/** Opens a section whose password is forgotten with its recovery key, and puts a new password on it. */
export function LockRecoverDialog({ store, dialog }: FeatureDialogProps) {
  const section = useDialogSection(store, dialog);
  const [recoveryKey, setRecoveryKey] = useState('');
  const newPassword = useNewPassword();
  if (!section) return null;
  return (
    <LockDialog
      store={store}
      title={`"${section.name}": şifremi unuttum`}
      submitText="Bölümü aç"
      check={() => (recoveryKey.trim() === '' ? 'Kurtarma anahtarını yaz.' : newPassword.problem())}
      send={async () => {
        await store.deps.api.post(`/api/sections/${encodeURIComponent(section.id)}/unlock`, { recoveryKey, newPassword: newPassword.password });
        await finishLockDialog(store, dialog, `"${section.name}" bölümü açıldı ve yeni şifresi kondu.`);
      }}
    >
      <p>
        Kurtarma anahtarı, şifreyi koyarken sana bir kez gösterilen 32 karakterlik koddur. Onunla bölüm açılır ve yeni bir
        şifre konur. Anahtar da yoksa bu bölümü açmanın bir yolu yok.
      </p>
      <LockField
        label="Kurtarma anahtarı"
        type="text"
        placeholder="XXXX-XXXX-XXXX-XXXX-XXXX-XXXX-XXXX-XXXX"
        value={recoveryKey}
        onChange={setRecoveryKey}
      />
      <NewPasswordFields value={newPassword} labels={NEW_PASSWORD_LABELS} />
    </LockDialog>
  );
}
