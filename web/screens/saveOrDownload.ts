import { saveFile } from '../state/shellCommands';
import { shellInvoke } from '../storage/shellInvoke';

/** How handing a file to the user ended. */
export type SaveOutcome = { kind: 'saved'; path: string } | { kind: 'downloaded' } | { kind: 'cancelled' };

/**
 * Gives a file to the user: inside the shell through its save dialog (saved at a path, or
 * cancelled), in a plain browser as a download. Failures of the shell's save reach the caller.
 */
export async function saveOrDownload(fileName: string, blob: Blob): Promise<SaveOutcome> {
  if (shellInvoke()) {
    const path = await saveFile(fileName, new Uint8Array(await blob.arrayBuffer()));
    return path === null ? { kind: 'cancelled' } : { kind: 'saved', path };
  }
  const url = URL.createObjectURL(blob);
  try {
    const link = document.createElement('a');
    link.href = url;
    link.download = fileName;
    link.style.display = 'none';
    document.body.append(link);
    link.click();
    link.remove();
  } finally {
    // Revoking at once can cancel a download some engines start only after the click returns.
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  }
  return { kind: 'downloaded' };
}
