import { useState } from 'react';
import { useAppSelector } from '../../state/useAppState';
import { api } from '../../storage/ApiClient';
import { buildBackup } from '../../storage/backup/buildBackup';
import { DialogFrame } from '../dialog/DialogFrame';
import { saveOrDownload } from '../saveOrDownload';
import { failureText } from './failureText';
import type { FeatureDialogProps } from './registry';
import { ResultLine, type Result } from './ResultLine';
import './dialogs.css';

type Phase = 'ready' | 'working' | 'done';

/** "Yedek kaydedildi: <pages> sayfa, <images> resim (<where>)." and the missing images, when some are. */
export function backupSavedText(result: { pages: number; images: number; missing: number }, where: string): string {
  const missing = result.missing > 0 ? ` ${result.missing} resim alınamadı.` : '';
  return `Yedek kaydedildi: ${result.pages} sayfa, ${result.images} resim (${where}).${missing}`;
}

/**
 * Builds the backup archive of every notebook and hands it to the user's save dialog, showing the
 * progress as it goes. Tells which locked sections stay out, and which go in unsealed.
 */
export function BackupDialog({ store }: FeatureDialogProps) {
  const sections = useAppSelector(store, (s) => s.sections);
  const closed = sections.filter((section) => section.parentId === null && section.lock === 'closed').length;
  const open = sections.filter((section) => section.parentId === null && section.lock === 'open').length;
  const [phase, setPhase] = useState<Phase>('ready');
  const [line, setLine] = useState<Result>(null);

  const run = async () => {
    setPhase('working');
    setLine({ text: 'Hazırlanıyor…', alert: false });
    try {
      const built = await buildBackup({
        load: () => api.get('/api/export'),
        fetchImage: (id) => api.fileBytes(id),
        onProgress: (text) => setLine({ text, alert: false }),
      });
      setLine({ text: 'Kaydediliyor…', alert: false });
      const outcome = await saveOrDownload(built.fileName, built.blob);
      if (outcome.kind === 'cancelled') {
        setLine(null);
        setPhase('ready');
        return;
      }
      setLine({ text: backupSavedText(built, outcome.kind === 'saved' ? outcome.path : built.fileName), alert: false });
      setPhase('done');
    } catch (error) {
      setLine({ text: failureText(error), alert: true });
      setPhase('ready');
    }
  };

  const done = phase === 'done';
  return (
    <DialogFrame
      title="Yedek indir"
      maxWidth={460}
      onClose={() => store.closeDialog()}
      footer={
        <>
          <button type="button" className="btn" onClick={() => store.closeDialog()}>
            {done ? 'Kapat' : 'Vazgeç'}
          </button>
          <button type="button" className="btn btn-primary" disabled={phase === 'working'} onClick={() => void run()}>
            {phase === 'working' ? 'Hazırlanıyor…' : done ? 'Yeniden indir' : 'Yedeği indir'}
          </button>
        </>
      }
    >
      <p>
        Bütün defterlerin tek bir zip dosyası olarak iner. Her sayfa okunabilir bir Markdown dosyasıdır (post-it'ler sayfanın sonunda), resimler ayrı
        klasördedir. Çöp kutusundaki sayfalar yedeğe girmez.
      </p>
      {closed > 0 && (
        <p className="dialog-note">
          Kilitli {closed} bölüm yedeğe <strong>girmez</strong>. Girmesini istiyorsan önce o bölümün kilidini aç.
        </p>
      )}
      {open > 0 && (
        <p className="dialog-note">
          Kilidi açık {open} şifreli bölüm yedeğe <strong>şifresiz</strong> girer: yedek dosyasını açan herkes okuyabilir.
        </p>
      )}
      <ResultLine result={line} />
    </DialogFrame>
  );
}
