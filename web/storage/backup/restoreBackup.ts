import { ApiError } from '../ApiError';
import type { ImportCounts } from '../planImport';
import type { RestorePlan } from '../restoreJournal';
import { backupBatches, type RestoreBatch } from './backupBatches';
import { EventLoopSlicer } from './EventLoopSlicer';
import { readBackupFile, type ReadBackup } from './readBackupFile';
import { remapBackup, type RemappedBackup } from './remapBackup';
import { replaceImageSources } from './replaceImageSources';

export interface RestoreBackupOptions {
  file: Blob;
  /** The label restored notebooks carry, from the backup's export time. */
  label: (exportedAt: unknown) => string;
  uploadImage: (image: Blob) => Promise<{ id: string; url: string }>;
  /** Stores one batch; answers its counts. */
  send: (batch: RestoreBatch) => Promise<ImportCounts>;
  /**
   * Records, before anything is stored, what the restore will add, so that a start after the
   * program was killed midway can remove it; `end` records that it ended. Both are left out where
   * nothing keeps such a record.
   */
  journal?: { begin: (plan: RestorePlan) => Promise<unknown>; end: () => Promise<unknown> };
  onProgress?: (text: string) => void;
}

export interface RestoredBackup {
  notebooks: number;
  sections: number;
  pages: number;
  images: number;
  missingImages: number;
  skippedPages: number;
  firstNotebookId: string;
  notebookNames: string[];
}

/** Told after a failure once part of the backup was already added. */
export const PARTIAL_RESTORE_NOTE = ' Yükleme yarıda kaldı: eklenen "(yedek …)" defterini silip yeniden deneyebilirsin.';

/** A restore that failed after some of its batches were stored: those stay in the notes. */
export class PartialRestoreError extends Error {
  constructor(
    readonly reason: unknown,
    readonly batchesSent: number,
  ) {
    super('partial restore');
  }
}

/**
 * Adds the notebooks of a backup (zip archive or bare JSON) as new notebooks with new ids and the
 * label in their names; the existing notes are never touched. Images are uploaded first and the
 * pages that show them re-pointed, then the records are sent in batches. Any failure rejects at
 * once: with the failure itself before the first batch was stored, after that with a
 * {@link PartialRestoreError} carrying it.
 */
export async function restoreBackup({ file, label, uploadImage, send, journal, onProgress = () => undefined }: RestoreBackupOptions): Promise<RestoredBackup> {
  onProgress('Yedek okunuyor…');
  const backup = await readBackupFile(file);
  const remapped = remapBackup(backup, label(backup.exportedAt));
  if (remapped.notebooks.length === 0) throw new ApiError(400, 'gecersiz_yedek', 'Yedekte geri yüklenecek defter yok.');
  if (!journal) return store(backup, remapped, uploadImage, send, onProgress);
  await journal.begin({
    notebooks: remapped.notebooks.map(({ id, name }) => ({ id, name })),
    sections: remapped.sections.map((section) => section.id),
    pages: remapped.pages.map((page) => page.id),
  });
  try {
    return await store(backup, remapped, uploadImage, send, onProgress);
  } finally {
    // Also after a failure: the user is told what stayed, and decides about it.
    await journal.end().catch(() => undefined);
  }
}

async function store(
  backup: ReadBackup,
  remapped: RemappedBackup,
  uploadImage: RestoreBackupOptions['uploadImage'],
  send: RestoreBackupOptions['send'],
  onProgress: (text: string) => void,
): Promise<RestoredBackup> {
  const urls = new Map<string, string>();
  let missingImages = 0;
  for (const [i, image] of backup.images.entries()) {
    onProgress(`Resimler yükleniyor… ${i + 1} / ${backup.images.length}`);
    // Outside the upload's failures: an entry that unpacks beyond its limit refuses the whole backup.
    const bytes = image.bytes();
    try {
      urls.set(image.id, (await uploadImage(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: image.mime }))).url);
    } catch {
      missingImages++;
    }
  }
  const slicer = new EventLoopSlicer();
  for (const page of remapped.pages) {
    if (page.ydoc === null) continue;
    page.ydoc = replaceImageSources(page.ydoc, urls);
    await slicer.pause();
  }

  const batches = backupBatches(remapped);
  const total = remapped.pages.length;
  const counts = { notebooks: 0, sections: 0, pages: 0 };
  for (const [sent, batch] of batches.entries()) {
    onProgress(total === 0 ? 'Defterler yükleniyor…' : `Sayfalar yükleniyor… ${counts.pages} / ${total}`);
    try {
      const answer = await send(batch);
      counts.notebooks += answer.notebooks;
      counts.sections += answer.sections;
      counts.pages += answer.pages;
    } catch (error) {
      throw sent === 0 ? error : new PartialRestoreError(error, sent);
    }
  }
  return {
    ...counts,
    images: urls.size,
    missingImages,
    skippedPages: remapped.skipped,
    firstNotebookId: remapped.notebooks[0].id,
    notebookNames: remapped.notebooks.map((notebook) => notebook.name),
  };
}
