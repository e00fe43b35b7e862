import { ROOT_FILES, TOP_FOLDERS } from './folderLayout';

const SEGMENT = /^[A-Za-z0-9][A-Za-z0-9._-]{0,119}$/;
const TOP_FOLDER_SET: ReadonlySet<string> = new Set(TOP_FOLDERS);
const ROOT_FILE_SET: ReadonlySet<string> = new Set(ROOT_FILES);

/**
 * The page-side path grammar for `read`, `write` and `remove`: 1 to 3 "/"-separated segments of
 * 1 to 120 characters (ASCII letter or digit first, then letters, digits, ".", "_", "-"; not
 * ending with "." and without ".."), and either a single root file or a first segment that is a
 * top folder. A lone top-folder name passes. The shell refuses reserved device names on top of
 * this; that rule is the shell's alone.
 */
export function isStoragePath(path: string): boolean {
  const segments = path.split('/');
  if (segments.length < 1 || segments.length > 3) return false;
  for (const segment of segments) {
    if (!SEGMENT.test(segment) || segment.endsWith('.') || segment.includes('..')) return false;
  }
  if (segments.length === 1 && ROOT_FILE_SET.has(path)) return true;
  return TOP_FOLDER_SET.has(segments[0]);
}

/** Throws `Error("Geçersiz yol: <path>")` unless `path` passes {@link isStoragePath}. */
export function checkStoragePath(path: string): void {
  if (!isStoragePath(path)) throw new Error(`Geçersiz yol: ${path}`);
}
