import { useState } from 'react';
import type { FeatureDialogProps } from '../dialogs/registry';
import { finishLockDialog, LockDialog, LockField, useDialogSection } from './LockDialog';

/** Takes a section's password away; everything of the section is written plain again afterwards. */
export function LockRemoveDialog({ store, dialog }: FeatureDialogProps) {
  const section = useDialogSection(store, dialog);
  const [password, setPassword] = useState('');
  if (!section) return null;
  return (
    <LockDialog
      store={store}
      title={`"${section.name}" bölümünün şifresini kaldır`}
      submitText="Şifreyi kaldır"
      danger
      submitDisabled={password === ''}
      send={async () => {
        await store.deps.api.del(`/api/sections/${encodeURIComponent(section.id)}/lock`, { password });
        await finishLockDialog(store, dialog, `"${section.name}" bölümünün şifresi kaldırıldı.`);
      }}
    >
      <p>
        Şifre kaldırılınca bu bölümdeki her şey yeniden şifresiz yazılır: bu bilgisayarda ve eşitleniyorsa bulutta. İstersen
        sonra yeniden şifre koyabilirsin (yeni bir kurtarma anahtarı verilir).
      </p>
      <LockField label="Bölümün şifresi" value={password} onChange={setPassword} />
    </LockDialog>
  );
}
