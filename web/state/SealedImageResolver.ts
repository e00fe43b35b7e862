import type { LocalNotes } from './localNotes';

const IMAGE_URL = /\/api\/files\/([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})(?:$|[?#])/i;

/** The image id of a notes image address ("/api/files/<uuid>" then the end, "?" or "#"), lower-cased. */
export function imageIdOf(src: string): string | null {
  const match = IMAGE_URL.exec(src);
  return match ? match[1].toLowerCase() : null;
}

/**
 * Images stored sealed cannot be served by the shell (it sees only sealed bytes): the editor
 * shows them through object URLs made from the service's decrypted bytes. URLs are cached per
 * image; concurrent requests share one load; closing any lock revokes them all.
 */
export class SealedImageResolver {
  private readonly urls = new Map<string, string>();
  private readonly loading = new Map<string, Promise<string | null>>();

  constructor(private readonly backend: Pick<LocalNotes, 'isSealedImage' | 'imageData'>) {}

  sealed(src: string): boolean {
    const id = imageIdOf(src);
    return id !== null && this.backend.isSealedImage(id);
  }

  cached(src: string): string | null {
    const id = imageIdOf(src);
    return (id && this.urls.get(id)) || null;
  }

  /** An object URL for the image, or null when there is no data. */
  url(src: string): Promise<string | null> {
    const id = imageIdOf(src);
    if (!id) return Promise.resolve(null);
    const cached = this.urls.get(id);
    if (cached) return Promise.resolve(cached);
    let pending = this.loading.get(id);
    if (!pending) {
      pending = this.blob(src)
        .then((blob) => {
          if (!blob) return null;
          const url = URL.createObjectURL(blob);
          this.urls.set(id, url);
          return url;
        })
        .finally(() => this.loading.delete(id));
      this.loading.set(id, pending);
    }
    return pending;
  }

  /** The image's bytes as a blob of its type, or null. */
  async blob(src: string): Promise<Blob | null> {
    const id = imageIdOf(src);
    if (!id) return null;
    const data = await this.backend.imageData(id);
    return data ? new Blob([data.bytes as BlobPart], { type: data.mime }) : null;
  }

  /** Revokes every cached URL (a lock closed: the decrypted images must not stay reachable). */
  clear(): void {
    for (const url of this.urls.values()) URL.revokeObjectURL(url);
    this.urls.clear();
    this.loading.clear();
  }
}
