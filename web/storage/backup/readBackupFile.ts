import { ApiError } from '../ApiError';
import { inflateCapped } from '../cappedInflate';
import { IMAGE_SIZE_LIMIT } from '../ImageStore';
import { fieldsOf } from '../treeInput';
import { readZipDirectory, type ZipEntry } from './zipDirectory';

/** An image carried by a backup archive. */
export interface BackupImage {
  /** The image's id in the backup, lower-cased. */
  id: string;
  mime: string;
  /**
   * Unpacks the image's bytes, one image at a time so that a backup's pictures are never all in
   * memory at once; rejects like {@link readBackupFile} when the entry passes its limit or is broken.
   */
  bytes(): Uint8Array;
}

/** A backup document that passed the checks of its outer shape; its records are still outside input. */
export interface ReadBackup {
  exportedAt: unknown;
  notebooks: unknown[];
  sections: unknown[];
  pages: unknown[];
  images: BackupImage[];
}

/** Largest backup document read, in an archive (`yedek.json`) or as a bare JSON file: 256 MiB. */
export const BACKUP_DOCUMENT_LIMIT = 256 * 1024 * 1024;
/**
 * How many times its packed size an image entry of more than {@link RATIO_FLOOR} bytes may unpack
 * to. Pictures are compressed formats already, so deflate gains almost nothing on them; an image
 * that shrank a hundredfold is padding, not a picture.
 */
export const IMAGE_RATIO_LIMIT = 100;
const RATIO_FLOOR = 1024 * 1024;

/** Told when an archive's entries would unpack beyond what a backup holds. */
export const OVERSIZED_BACKUP_TEXT = 'Bu zip dosyası geri yüklenmedi: içindeki dosyalar açıldığında olması gerekenden çok büyüyor (bozuk ya da zararlı bir dosya olabilir).';

/** Told when a bare JSON backup is larger than a backup document may be. */
export const OVERSIZED_DOCUMENT_TEXT = 'Bu yedek dosyası geri yüklenemeyecek kadar büyük (en çok 256 MB).';

const DOCUMENT_ENTRY = 'yedek.json';
const IMAGE_ENTRY = /^resimler\/([0-9a-f-]{36})(?:\.([^./]*))?$/i;
const MIME_BY_EXTENSION: Record<string, string> = { png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg', gif: 'image/gif', webp: 'image/webp' };
const OCTET_STREAM = 'application/octet-stream';
const STORED = 0;
const DEFLATED = 8;

const unreadable = () => new ApiError(400, 'gecersiz_yedek', 'Yedek dosyası okunamadı (bozuk olabilir).');
const refused = (message: string) => new ApiError(400, 'gecersiz_yedek', message);
const oversized = () => refused(OVERSIZED_BACKUP_TEXT);

function isZip(bytes: Uint8Array): boolean {
  return bytes.length >= 2 && bytes[0] === 0x50 && bytes[1] === 0x4b;
}

/** Judges an entry by what it claims before anything is unpacked: its size against `limit`, an image's ratio. */
function checkClaims(entry: ZipEntry, limit: number, isImage: boolean): void {
  if (entry.method !== STORED && entry.method !== DEFLATED) throw unreadable();
  if (entry.declaredSize > limit) throw oversized();
  if (isImage && entry.method === DEFLATED && entry.declaredSize > RATIO_FLOOR && entry.declaredSize > entry.compressedSize * IMAGE_RATIO_LIMIT) throw oversized();
}

/** The entry's bytes, never more than it declared: one that unpacks to more is refused, not trusted. */
function unpack(archive: Uint8Array, entry: ZipEntry): Uint8Array {
  const packed = archive.subarray(entry.dataOffset, entry.dataOffset + entry.compressedSize);
  if (entry.method === STORED) {
    if (packed.length !== entry.declaredSize) throw unreadable();
    return packed.slice();
  }
  const inflated = inflateCapped(packed, entry.declaredSize);
  if ('failure' in inflated) throw inflated.failure === 'over-cap' ? oversized() : unreadable();
  if (inflated.bytes.length !== entry.declaredSize) throw unreadable();
  return inflated.bytes;
}

function imageOf(archive: Uint8Array, entry: ZipEntry, match: RegExpExecArray): BackupImage {
  const ext = (match[2] || 'png').toLowerCase();
  return { id: match[1].toLowerCase(), mime: MIME_BY_EXTENSION[ext] ?? OCTET_STREAM, bytes: () => unpack(archive, entry) };
}

/**
 * The document and images of an archive. Every wanted entry is judged by its central-directory
 * claims first, so a bomb is refused before anything is unpacked; the document is then unpacked
 * with its claim as the cap, and each image likewise when it is asked for.
 */
function readArchive(archive: Uint8Array): { json: Uint8Array; images: BackupImage[] } {
  const entries = readZipDirectory(archive);
  if (!entries) throw unreadable();
  let document: ZipEntry | null = null;
  const images = new Map<string, BackupImage>();
  for (const entry of entries) {
    if (entry.name === DOCUMENT_ENTRY) {
      checkClaims(entry, BACKUP_DOCUMENT_LIMIT, false);
      document = entry;
      continue;
    }
    const match = IMAGE_ENTRY.exec(entry.name);
    if (!match) continue;
    checkClaims(entry, IMAGE_SIZE_LIMIT, true);
    images.set(entry.name, imageOf(archive, entry, match));
  }
  if (!document) throw refused('Bu zip dosyasında yedek bulunamadı (yedek.json yok).');
  return { json: unpack(archive, document), images: [...images.values()] };
}

/**
 * Reads a backup: a zip archive (only `yedek.json` and the images under `resimler/` are
 * unpacked, each within its limit) or the bare JSON document. Rejects with the user's
 * explanation when the file is no readable backup, unpacks beyond its limits, is not a backup at
 * all, or comes from a newer format.
 */
export async function readBackupFile(file: Blob): Promise<ReadBackup> {
  const head = new Uint8Array(await file.slice(0, 2).arrayBuffer());
  if (!isZip(head) && file.size > BACKUP_DOCUMENT_LIMIT) throw refused(OVERSIZED_DOCUMENT_TEXT);
  const bytes = new Uint8Array(await file.arrayBuffer());
  let json: Uint8Array = bytes;
  let images: BackupImage[] = [];
  if (isZip(bytes)) ({ json, images } = readArchive(bytes));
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
