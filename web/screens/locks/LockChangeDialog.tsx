import { useState } from 'react';
import type { FeatureDialogProps } from '../dialogs/registry';
import { finishLockDialog, LockDialog, LockField, useDialogSection } from './LockDialog';
import { newPasswordProblem } from './passwordRules';

/** Changes a section's password; the recovery key stays as it was. */
export function LockChangeDialog({ store, dialog }: FeatureDialogProps) {
  const section = useDialogSection(store, dialog);
  const [current, setCurrent] = useState('');
  const [password, setPassword] = useState('');
  const [repeat, setRepeat] = useState('');
  if (!section) return null;
  return (
    <LockDialog
      store={store}
      title={`"${section.name}" bölümünün şifresini değiştir`}
      submitText="Şifreyi değiştir"
      check={() => (current === '' ? 'Şimdiki şifreyi yaz.' : newPasswordProblem(password, repeat))}
      send={async () => {
        await store.deps.api.post(`/api/sections/${encodeURIComponent(section.id)}/password`, { password: current, newPassword: password });
        await finishLockDialog(store, dialog, 'Bölümün şifresi değişti. Kurtarma anahtarın aynı kaldı.', false);
      }}
    >
      <LockField label="Şimdiki şifre" value={current} onChange={setCurrent} />
      <LockField label="Yeni şifre (en az 6 karakter)" value={password} onChange={setPassword} />
      <LockField label="Yeni şifre (yeniden)" value={repeat} onChange={setRepeat} />
      <p className="dialog-note">Kurtarma anahtarın aynı kalır. Diğer cihazlarında da bundan sonra yeni şifre geçer.</p>
    </LockDialog>
  );
}
