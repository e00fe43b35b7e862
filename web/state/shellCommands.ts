import { shellInvoke } from '../storage/shellInvoke';

/** A folder the user picked, as the shell proposes it. */
export interface FolderProposal {
  klasor: string;
  notVar: boolean;
  ayni: boolean;
}

/** The shell's answer for the notes folder now in force. */
export interface FolderInfo {
  klasor: string;
  cihaz: string;
  varsayilan: boolean;
}

/** Calls a shell command; a rejection becomes an Error with its text, or with `fallback` when it has none. */
async function call<T>(fallback: string, command: string, args?: unknown, headers?: Record<string, string>): Promise<T> {
  const invoke = shellInvoke();
  if (!invoke) throw new Error(fallback);
  try {
    return (await invoke(command, args as Parameters<typeof invoke>[1], headers ? { headers } : undefined)) as T;
  } catch (reason) {
    throw new Error(typeof reason === 'string' && reason.length > 0 ? reason : fallback);
  }
}

/** Shows the folder dialog; null when the user cancels. */
export function pickFolder(): Promise<FolderProposal | null> {
  return call('Klasör seçilemedi.', 'depo_klasor_sec');
}

/** Switches the shell to another notes folder (the page must reload afterwards). */
export function changeFolder(folder: string): Promise<FolderInfo> {
  return call('Klasör değiştirilemedi.', 'depo_klasor_degistir', { klasor: folder });
}

/** Opens the notes folder in the file manager. */
export async function openFolder(): Promise<void> {
  await call('Klasör açılamadı.', 'depo_klasoru_ac');
}

/** Saves bytes where the user chooses; the saved path, or null when the user cancelled. */
export function saveFile(name: string, bytes: Uint8Array): Promise<string | null> {
  return call('Dosya kaydedilemedi.', 'dosya_kaydet', bytes, { ad: encodeURIComponent(name) });
}

/** Tells the shell the page has written what it held (the quit handshake). */
export async function readyToClose(): Promise<void> {
  await call('', 'kapanmaya_hazir');
}
