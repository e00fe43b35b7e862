import { markdownFileName } from '../../editor/markdownFileName';
import { pageToMarkdown, UNTITLED_PAGE } from '../../editor/pageToMarkdown';
import type { BackupDocument } from '../backupExport';
import { imageExtension } from '../imageName';
import { imageSourceId } from '../PageSummary';
import { idKey } from '../treeRecords';
import { backupJsonPieces } from './backupJson';
import { backupReadme } from './backupReadme';
import { pagePaths, byPosition } from './backupPaths';
import { EventLoopSlicer } from './EventLoopSlicer';
import { pageContent } from './pageContent';
import { SlicedZipWriter } from './SlicedZipWriter';

export interface BuildBackupOptions {
  /** The backup document of the notes service. */
  load: () => Promise<BackupDocument>;
  /** An image's bytes; null or a failure counts the image as missing. */
  fetchImage: (imageId: string) => Promise<Uint8Array | null>;
  onProgress?: (text: string) => void;
}

export interface BuiltBackup {
  blob: Blob;
  fileName: string;
  pages: number;
  images: number;
  missing: number;
}

/** "<app> yedek YYYY-MM-DD.zip" with the date of `exportedAt` in local time. */
export function backupFileName(app: string, exportedAt: string): string {
  const parsed = new Date(exportedAt);
  const date = Number.isNaN(parsed.getTime()) ? new Date() : parsed;
  const day = [date.getFullYear(), date.getMonth() + 1, date.getDate()].map((n, i) => String(n).padStart(i === 0 ? 4 : 2, '0')).join('-');
  return `${markdownFileName(app)} yedek ${day}.zip`;
}

/**
 * Builds the backup archive: `yedek.json` (the whole document, from which a restore is made),
 * `BENIOKU.txt`, one Markdown file per page under `sayfalar/` whose image links point into
 * `resimler/`, and the images those pages show. Text entries are deflated, images stored. The
 * work runs in slices that yield to the event loop, so the window stays responsive. Images that
 * cannot be fetched are left out and counted as missing; any other failure rejects.
 */
export async function buildBackup({ load, fetchImage, onProgress = () => undefined }: BuildBackupOptions): Promise<BuiltBackup> {
  onProgress('Notlar alınıyor…');
  const doc = await load();
  const slicer = new EventLoopSlicer();
  const pathOf = pagePaths(doc);
  const extensions = new Map(doc.files.map((file) => [idKey(file.id), imageExtension(file.mime) ?? '']));
  const scheduled = new Map<string, string>();
  const texts: [string, string][] = [];

  for (const page of byPosition(doc.pages)) {
    const path = pathOf(page);
    const up = '../'.repeat(path.folders.length + 1);
    const imageUrl = (src: string) => {
      const id = imageSourceId(src);
      const ext = id === null ? undefined : extensions.get(id);
      if (id === null || ext === undefined) return src;
      const entry = `resimler/${id}${ext}`;
      scheduled.set(id, entry);
      return up + entry;
    };
    const { doc: content, stickies } = pageContent(page.ydoc);
    const title = page.title.trim() || UNTITLED_PAGE;
    texts.push([`sayfalar/${[...path.folders, path.name].join('/')}.md`, pageToMarkdown({ title, doc: content, stickies, imageUrl })]);
    await slicer.pause();
  }

  const images: [string, Uint8Array][] = [];
  let missing = 0;
  let i = 0;
  for (const [id, entry] of scheduled) {
    onProgress(`Resimler indiriliyor… ${++i} / ${scheduled.size}`);
    const bytes = await fetchImage(id).catch(() => null);
    if (bytes) images.push([entry, bytes]);
    else missing++;
  }

  onProgress('Dosya hazırlanıyor…');
  const zip = new SlicedZipWriter(slicer);
  await zip.add('yedek.json', backupJsonPieces(doc), 6);
  await zip.add('BENIOKU.txt', [backupReadme(doc.app, doc.exportedAt)], 6);
  for (const [name, text] of texts) await zip.add(name, [text], 6);
  for (const [name, bytes] of images) await zip.add(name, [bytes], 0);
  return { blob: await zip.finish(), fileName: backupFileName(doc.app, doc.exportedAt), pages: doc.pages.length, images: images.length, missing };
}
