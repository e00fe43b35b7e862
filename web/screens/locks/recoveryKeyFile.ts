import { saveOrDownload, type SaveOutcome } from '../saveOrDownload';

/** Characters that no file system takes in a name; each becomes a space. */
const UNSAFE_IN_NAME = /[\\/:*?"<>|]/g;

/** `Velinto kurtarma anahtarı - <section name>.txt`, the name made safe ("bölüm" when nothing is left). */
export function recoveryKeyFileName(sectionName: string): string {
  const safe = sectionName.replace(UNSAFE_IN_NAME, ' ').trim() || 'bölüm';
  return `Velinto kurtarma anahtarı - ${safe}.txt`;
}

/** The text file that keeps a recovery key: CR LF lines, the last one ended too. */
export function recoveryKeyFileText(sectionName: string, recoveryKey: string, now: Date): string {
  const lines = [
    'Velinto kurtarma anahtarı',
    `Bölüm: ${sectionName}`,
    `Tarih: ${now.toLocaleString('tr-TR')}`,
    '',
    recoveryKey,
    '',
    'Bölümün şifresi unutulursa bölümü yalnız bu anahtar açar.',
    'Bu dosyayı notlarının dışında, güvenli bir yerde sakla.',
  ];
  return `${lines.join('\r\n')}\r\n`;
}

/** Hands the recovery key file to the user; failures of the save reach the caller. */
export function saveRecoveryKey(sectionName: string, recoveryKey: string, now = new Date()): Promise<SaveOutcome> {
  const blob = new Blob([recoveryKeyFileText(sectionName, recoveryKey, now)], { type: 'text/plain;charset=utf-8' });
  return saveOrDownload(recoveryKeyFileName(sectionName), blob);
}
