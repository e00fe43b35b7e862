/**
 * Access to the images of locked sections, whose files are encrypted and so cannot be loaded by
 * URL. Installed once by the local start-up; other set-ups have none and show every image by URL.
 */
export interface SealedImageResolver {
  /** True when `url` is `/api/files/<uuid>` (optionally followed by "?" or "#" and more) of an image in a locked section. */
  sealed(url: string): boolean;
  /** The object URL already made for that image, or null. */
  cached(url: string): string | null;
  /** An object URL for the decrypted image (made once per image and kept), or null when there is no data. */
  url(url: string): Promise<string | null>;
  /** The decrypted image with its MIME type, or null. */
  blob(url: string): Promise<Blob | null>;
}

let installed: SealedImageResolver | null = null;

/** Installs (or, with null, removes) the resolver that image views and the HTML form consult. */
export function setSealedImageResolver(resolver: SealedImageResolver | null): void {
  installed = resolver;
}

/** The installed resolver, or null. */
export function sealedImageResolver(): SealedImageResolver | null {
  return installed;
}

/** True when an installed resolver reports `src` as sealed. */
export function isSealedImage(src: unknown): src is string {
  return typeof src === 'string' && installed !== null && installed.sealed(src);
}
