import { useState } from 'react';
import type { FeatureDialogProps } from '../dialogs/registry';
import { finishLockDialog, LockDialog, LockField, useDialogSection } from './LockDialog';
import { newPasswordProblem } from './passwordRules';

/** Opens a section whose password is forgotten with its recovery key, and puts a new password on it. */
export function LockRecoverDialog({ store, dialog }: FeatureDialogProps) {
  const section = useDialogSection(store, dialog);
  const [recoveryKey, setRecoveryKey] = useState('');
  const [password, setPassword] = useState('');
  const [repeat, setRepeat] = useState('');
  if (!section) return null;
  return (
    <LockDialog
      store={store}
      title={`"${section.name}": şifremi unuttum`}
      submitText="Bölümü aç"
      check={() => (recoveryKey.trim() === '' ? 'Kurtarma anahtarını yaz.' : newPasswordProblem(password, repeat))}
      send={async () => {
        await store.deps.api.post(`/api/sections/${encodeURIComponent(section.id)}/unlock`, { recoveryKey, newPassword: password });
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
      <LockField label="Yeni şifre (en az 6 karakter)" value={password} onChange={setPassword} />
      <LockField label="Yeni şifre (yeniden)" value={repeat} onChange={setRepeat} />
    </LockDialog>
  );
}
