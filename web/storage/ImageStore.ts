import { ApiError } from './ApiError';
import { LOCKED, type FileCodec } from './FileCodec';
import type { FolderStorage, StorageEntry } from './FolderStorage';
import { IMAGES_DIR, SEALED_IMAGE_SUFFIX } from './folderLayout';
import { frameLock } from './frame';
import { imageExtension, IMAGE_TYPES, parseImageName } from './imageName';
import { imageTypeOf } from './imageType';
import { isUuid } from './uuid';

/** Largest image accepted, 15 MiB. */
export const IMAGE_SIZE_LIMIT = 15 * 1024 * 1024;

const OCTET_STREAM = 'application/octet-stream';

/** What the image store needs of the notes service. */
export interface ImageHost {
  readonly storage: FolderStorage;
  /** The lock of the page's section (open or closed), or null. */
  pageLock(pageId: string): string | null;
  /** The codec that seals for `lockId` and opens files sealed with it while its key is held. */
  lockCodec(lockId: string): FileCodec;
  /** Records images as sealed under a lock (`add`) and drops such records (`remove`) in the tree. */
  markImages(add: Record<string, string>, remove: string[]): Promise<void>;
}

/** The image files of the notes folder by id. */
export interface ImageFiles {
  plain: Map<string, StorageEntry>;
  sealed: Map<string, StorageEntry>;
}

/** An image's bytes and type. */
export interface ImageData {
  mime: string;
  bytes: Uint8Array;
}

async function contentId(bytes: Uint8Array): Promise<string> {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes as Uint8Array<ArrayBuffer>));
  const hex = [...digest.subarray(0, 16)].map((byte) => byte.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

/**
 * Images in `resimler`: stored as received under an id derived from their content (so the same
 * picture is stored once), or, for a page in a locked section, sealed under a random id.
 */
export class ImageStore {
  constructor(private readonly host: ImageHost) {}

  /** The plain and sealed image files by lower-cased id; other files of the folder are ignored. */
  async listImages(): Promise<ImageFiles> {
    const files: ImageFiles = { plain: new Map(), sealed: new Map() };
    for (const entry of await this.host.storage.list(IMAGES_DIR)) {
      const parsed = parseImageName(entry.path.slice(entry.path.lastIndexOf('/') + 1));
      if (!parsed) continue;
      const kind = parsed.sealed ? files.sealed : files.plain;
      if (!kind.has(parsed.id)) kind.set(parsed.id, entry);
    }
    return files;
  }

  /**
   * Stores the form's `file` and answers its id and URL. Fails with 400 "dosya_yok" without a
   * file, 413 "dosya_buyuk" above 15 MiB and 415 "tur_desteklenmiyor" unless its bytes are PNG,
   * JPEG, GIF or WebP.
   */
  async upload(form: FormData | null | undefined, pageId?: string | null): Promise<{ id: string; url: string }> {
    const file = form?.get('file');
    if (!(file instanceof Blob)) throw new ApiError(400, 'dosya_yok', 'Dosya gönderilmedi.');
    if (file.size > IMAGE_SIZE_LIMIT) throw new ApiError(413, 'dosya_buyuk', 'Resim 15 MB sınırını aşıyor.');
    const bytes = new Uint8Array(await file.arrayBuffer());
    const mime = imageTypeOf(bytes);
    const ext = mime && imageExtension(mime);
    if (!mime || !ext) {
      throw new ApiError(415, 'tur_desteklenmiyor', 'Yalnız PNG, JPEG, GIF ve WebP resimler eklenebilir.');
    }
    const { storage } = this.host;
    const lock = isUuid(pageId) ? this.host.pageLock(pageId) : null;
    let id: string;
    if (lock) {
      // A content-derived name would tell which picture a locked page holds.
      id = crypto.randomUUID();
      const sealed = await this.host.lockCodec(lock).encode({ tur: mime }, bytes);
      await storage.write(`${IMAGES_DIR}/${id}${ext}${SEALED_IMAGE_SUFFIX}`, sealed);
      await this.host.markImages({ [id]: lock }, []);
    } else {
      id = await contentId(bytes);
      if (!(await this.listImages()).plain.has(id)) await storage.write(`${IMAGES_DIR}/${id}${ext}`, bytes);
      await this.host.markImages({}, [id]);
    }
    return { id, url: `/api/files/${id}` };
  }

  /**
   * The image's bytes and type: a plain file with the type of its extension, else a sealed one
   * that opens with the type stored inside it; null when missing or its lock is closed.
   */
  async imageData(imageId: string): Promise<ImageData | null> {
    const id = imageId.toLowerCase();
    const { plain, sealed } = await this.listImages();
    const plainEntry = plain.get(id);
    if (plainEntry) {
      const bytes = await this.host.storage.read(plainEntry.path);
      if (bytes) {
        const ext = plainEntry.path.slice(plainEntry.path.lastIndexOf('.')).toLowerCase();
        return { mime: IMAGE_TYPES[ext] ?? OCTET_STREAM, bytes };
      }
    }
    const sealedEntry = sealed.get(id);
    if (!sealedEntry) return null;
    const bytes = await this.host.storage.read(sealedEntry.path);
    const lock = bytes && frameLock(bytes);
    if (!bytes || typeof lock !== 'string') return null;
    const opened = await this.host.lockCodec(lock).decode(bytes);
    if (!opened || opened === LOCKED) return null;
    return { mime: opened.meta.tur ?? OCTET_STREAM, bytes: opened.data };
  }

  /** The image's bytes, or null. */
  async fileBytes(imageId: string): Promise<Uint8Array | null> {
    return (await this.imageData(imageId))?.bytes ?? null;
  }
}
