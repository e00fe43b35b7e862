/** The files of a clipboard or drag payload whose MIME type starts with "image/". */
export function imageFilesOf(transfer: DataTransfer | null | undefined): File[] {
  if (!transfer) return [];
  return Array.from(transfer.files ?? []).filter((file) => file.type.startsWith('image/'));
}
