import { SEALED_IMAGE_SUFFIX } from './folderLayout';
import { isUuid } from './uuid';

/** Image extensions and their types; the mapping is one-to-one. */
export const IMAGE_TYPES: Readonly<Record<string, string>> = {
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.gif': 'image/gif',
  '.webp': 'image/webp',
};

/** The extension that stores an image of `mime`, or null for a type that is not stored. */
export function imageExtension(mime: string): string | null {
  for (const [ext, type] of Object.entries(IMAGE_TYPES)) if (type === mime) return ext;
  return null;
}

/** What an image file name in `resimler` tells. */
export interface ImageName {
  /** The image id, lower-cased. */
  id: string;
  /** The extension, lower-cased, with its dot. */
  ext: string;
  mime: string;
  /** The name ends with `.sfr`: the file is a sealed frame. */
  sealed: boolean;
}

/**
 * Parses `<uuid><ext>` or `<uuid><ext>.sfr`, in either case; anything else answers null and is
 * ignored by every reader of the images folder.
 */
export function parseImageName(name: string): ImageName | null {
  const sealed = name.endsWith(SEALED_IMAGE_SUFFIX);
  const plain = sealed ? name.slice(0, -SEALED_IMAGE_SUFFIX.length) : name;
  const dot = plain.lastIndexOf('.');
  if (dot <= 0) return null;
  const id = plain.slice(0, dot).toLowerCase();
  const ext = plain.slice(dot).toLowerCase();
  const mime = IMAGE_TYPES[ext];
  if (!isUuid(id) || mime === undefined) return null;
  return { id, ext, mime, sealed };
}
