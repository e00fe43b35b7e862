const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

/** The width a PNG's header gives, or null when `bytes` do not start a PNG. */
export function pngWidth(bytes: Uint8Array): number | null {
  if (bytes.length < 24 || PNG_SIGNATURE.some((value, i) => bytes[i] !== value)) return null;
  // The first chunk is IHDR; its data starts with the width, big-endian.
  return new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength).getUint32(16);
}

/**
 * The pixel width of a picture: read from the header of a PNG (what drawings are), else by
 * decoding it where the browser can; null when it cannot be measured.
 */
export async function pictureWidth(picture: Blob): Promise<number | null> {
  const fromHeader = pngWidth(new Uint8Array(await picture.slice(0, 24).arrayBuffer()));
  if (fromHeader !== null) return fromHeader;
  if (typeof createImageBitmap !== 'function') return null;
  try {
    const bitmap = await createImageBitmap(picture);
    const width = bitmap.width;
    bitmap.close();
    return width;
  } catch {
    return null;
  }
}
