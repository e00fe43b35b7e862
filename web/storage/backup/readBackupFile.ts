import { unzipSync } from 'fflate';
import { ApiError } from '../ApiError';
import { fieldsOf } from '../treeInput';

/** An image carried by a backup archive. */
export interface BackupImage {
  /** The image's id in the backup, lower-cased. */
  id: string;
  mime: string;
  bytes: Uint8Array;
}

/** A backup document that passed the checks of its outer shape; its records are still outside input. */
export interface ReadBackup {
  exportedAt: unknown;
  notebooks: unknown[];
  sections: unknown[];
  pages: unknown[];
  images: BackupImage[];
}

const IMAGE_ENTRY = /^resimler\/([0-9a-f-]{36})(?:\.([^./]*))?$/i;
const MIME_BY_EXTENSION: Record<string, string> = { png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg', gif: 'image/gif', webp: 'image/webp' };
const OCTET_STREAM = 'application/octet-stream';

const unreadable = () => new ApiError(400, 'gecersiz_yedek', 'Yedek dosyası okunamadı (bozuk olabilir).');
const refused = (message: string) => new ApiError(400, 'gecersiz_yedek', message);

function isZip(bytes: Uint8Array): boolean {
  return bytes.length >= 2 && bytes[0] === 0x50 && bytes[1] === 0x4b;
}

function imagesOf(entries: Record<string, Uint8Array>): BackupImage[] {
  const images: BackupImage[] = [];
  for (const [name, bytes] of Object.entries(entries)) {
    const match = IMAGE_ENTRY.exec(name);
    if (!match) continue;
    const ext = (match[2] || 'png').toLowerCase();
    images.push({ id: match[1].toLowerCase(), mime: MIME_BY_EXTENSION[ext] ?? OCTET_STREAM, bytes });
  }
  return images;
}

/**
 * Reads a backup: a zip archive (only `yedek.json` and the images under `resimler/` are
 * unpacked) or the bare JSON document. Rejects with the user's explanation when the file is no
 * readable backup, is not a backup at all, or comes from a newer format.
 */
export async function readBackupFile(file: Blob): Promise<ReadBackup> {
  const bytes = new Uint8Array(await file.arrayBuffer());
  let json: Uint8Array = bytes;
  let images: BackupImage[] = [];
  if (isZip(bytes)) {
    let entries: Record<string, Uint8Array>;
    try {
      entries = unzipSync(bytes, { filter: (entry) => entry.name === 'yedek.json' || entry.name.startsWith('resimler/') });
    } catch {
      throw unreadable();
    }
    if (!entries['yedek.json']) throw refused('Bu zip dosyasında yedek bulunamadı (yedek.json yok).');
    json = entries['yedek.json'];
    images = imagesOf(entries);
  }
  let parsed: unknown;
  try {
    parsed = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(json));
  } catch {
    throw unreadable();
  }
  const doc = fieldsOf(parsed);
  if (doc.format !== 'kavrak-yedek' || !Array.isArray(doc.notebooks) || !Array.isArray(doc.sections) || !Array.isArray(doc.pages)) {
    throw refused('Bu dosya bir yedek değil.');
  }
  if (doc.version !== 1) throw refused('Bu yedek daha yeni bir sürümle alınmış; önce uygulamayı güncelle.');
  return { exportedAt: doc.exportedAt, notebooks: doc.notebooks, sections: doc.sections, pages: doc.pages, images };
}
