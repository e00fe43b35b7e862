import type { SealedImageResolver } from '../editor';

/** Why a sealed drawing could not be read. */
export const IMAGE_UNREADABLE = 'Resim açılamadı.';

/**
 * The picture of the drawing at `src`: through the resolver when it lies in a locked section
 * (the program serves only its sealed bytes), else fetched from the application origin, where
 * a failure status fails with its number.
 */
export async function fetchDrawing(src: string, resolver: SealedImageResolver | null, get: typeof fetch = fetch): Promise<Blob> {
  if (resolver?.sealed(src)) {
    const blob = await resolver.blob(src);
    if (!blob) throw new Error(IMAGE_UNREADABLE);
    return blob;
  }
  const response = await get(new URL(src, document.baseURI));
  if (!response.ok) throw new Error(String(response.status));
  return response.blob();
}
