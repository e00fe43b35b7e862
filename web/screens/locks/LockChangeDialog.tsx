import { useState } from 'react';
import type { FeatureDialogProps } from '../dialogs/registry';
import { finishLockDialog, LockDialog, LockField, NewPasswordFields, NEW_PASSWORD_LABELS, useDialogSection, useNewPassword } from './LockDialog';

/** Changes a section's password; the recovery key stays as it was. */
export function LockChangeDialog({ store, dialog }: FeatureDialogProps) {
  const section = useDialogSection(store, dialog);
  const [current, setCurrent] = useState('');
  const newPassword = useNewPassword();
  if (!section) return null;
  return (
    <LockDialog
      store={store}
      title={`"${section.name}" bölümünün şifresini değiştir`}
      submitText="Şifreyi değiştir"
      check={() => (current === '' ? 'Şimdiki şifreyi yaz.' : newPassword.problem())}
      send={async () => {
        await store.deps.api.post(`/api/sections/${encodeURIComponent(section.id)}/password`, { password: current, newPassword: newPassword.password });
        await finishLockDialog(store, dialog, 'Bölümün şifresi değişti. Kurtarma anahtarın aynı kaldı.', false);
      }}
    >
      <LockField label="Şimdiki şifre" value={current} onChange={setCurrent} />
      <NewPasswordFields value={newPassword} labels={NEW_PASSWORD_LABELS} />
      <p className="dialog-note">Kurtarma anahtarın aynı kalır. Diğer cihazlarında da bundan sonra yeni şifre geçer.</p>
    </LockDialog>
  );
}
