import { useId, useRef, useState } from 'react';
import { api } from '../../storage/ApiClient';
import { backupLabel } from '../../storage/backup/backupLabel';
import { PARTIAL_RESTORE_NOTE, PartialRestoreError, restoreBackup, type RestoredBackup } from '../../storage/backup/restoreBackup';
import { DialogFrame } from '../dialog/DialogFrame';
import { failureText } from './failureText';
import type { FeatureDialogProps } from './registry';
import { ResultLine, type Result } from './ResultLine';
import './dialogs.css';

/** What a finished restore added, as the dialog tells it. */
export function restoredText(result: RestoredBackup): string {
  let text = `Geri yüklendi: ${result.notebooks} defter, ${result.sections} bölüm ve konu, ${result.pages} sayfa, ${result.images} resim. Yeni defter: ${result.notebookNames.join(', ')}.`;
  if (result.missingImages > 0) text += ` ${result.missingImages} resim yüklenemedi.`;
  if (result.skippedPages > 0) text += ` ${result.skippedPages} sayfa yedekte bölümü olmadığı için atlandı.`;
  return text;
}

/** The failure of a restore, and that part of it stays in the notes when some batches were stored. */
export function restoreFailureText(error: unknown): string {
  return error instanceof PartialRestoreError ? failureText(error.reason) + PARTIAL_RESTORE_NOTE : failureText(error);
}

/**
 * Restores a chosen backup file as new notebooks beside the current notes, showing the progress;
 * afterwards the tree is reloaded and, on success, the first restored notebook shown.
 */
export function RestoreDialog({ store }: FeatureDialogProps) {
  const fieldId = useId();
  const input = useRef<HTMLInputElement>(null);
  const [file, setFile] = useState<File | null>(null);
  const [busy, setBusy] = useState(false);
  const [done, setDone] = useState(false);
  const [line, setLine] = useState<Result>(null);

  const run = async () => {
    if (!file) return;
    setBusy(true);
    setLine(null);
    try {
      const result = await restoreBackup({
        file,
        label: backupLabel,
        uploadImage: (image) => api.uploadImage(image),
        send: (batch) => api.post('/api/import', batch),
        journal: { begin: (plan) => api.post('/api/import?restore=begin', plan), end: () => api.post('/api/import?restore=end') },
        onProgress: (text) => setLine({ text, alert: false }),
      });
      await store.loadTree().catch(() => undefined);
      store.selectNotebook(result.firstNotebookId);
      setLine({ text: restoredText(result), alert: false });
      setDone(true);
      setFile(null);
      if (input.current) input.current.value = '';
    } catch (error) {
      await store.loadTree().catch(() => undefined);
      setLine({ text: restoreFailureText(error), alert: true });
    } finally {
      setBusy(false);
    }
  };

  return (
    <DialogFrame
      title="Yedekten geri yükle"
      maxWidth={480}
      onClose={() => store.closeDialog()}
      footer={
        <>
          <button type="button" className="btn" onClick={() => store.closeDialog()}>
            {done ? 'Kapat' : 'Vazgeç'}
          </button>
          <button type="button" className="btn btn-primary" disabled={!file || busy} onClick={() => void run()}>
            {busy ? 'Yükleniyor…' : 'Geri yükle'}
          </button>
        </>
      }
    >
      <p>
        "Yedek indir" ile aldığın zip dosyasını seç. Yedekteki defterler <strong>yeni defterler olarak eklenir</strong>; şimdiki notlarına dokunulmaz, hiçbir
        şey silinmez. İstemediğin defteri sonradan silebilirsin.
      </p>
      <label className="field-label" htmlFor={fieldId}>
        Yedek dosyası
      </label>
      <input
        ref={input}
        id={fieldId}
        type="file"
        className="field"
        accept=".zip,.json,application/zip,application/json"
        disabled={busy}
        onChange={(event) => setFile(event.currentTarget.files?.[0] ?? null)}
      />
      <ResultLine result={line} />
    </DialogFrame>
  );
}
