import { MARKER_PATH, README_PATH, SYNC_DIR } from '../storage/folderLayout';
import { parseImageName } from '../storage/imageName';

/** What a path of the notes folder is to sync; paths of no kind are left alone on both sides. */
export type SyncPath =
  | { kind: 'doc'; pageId: string | null; device: string }
  | { kind: 'version'; pageId: string; time: number; device: string }
  | { kind: 'image'; imageId: string; sealed: boolean }
  | { kind: 'readme' };

// Folder names and the `.yjs` suffix are matched exactly, as the folder layout writes them: the
// shell refuses `RESIMLER/…`, and a `….YJS` file is one no reader of the folder would look at.
// Ids are compared folded, as everywhere else.
const UUID = '[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}';
const DEVICE = '[A-Za-z0-9]{1,16}';
const TREE = new RegExp(`^agac/(${DEVICE})\\.yjs$`);
const PAGE = new RegExp(`^sayfalar/(${UUID})/(${DEVICE})\\.yjs$`);
const VERSION = new RegExp(`^gecmis/(${UUID})/(\\d{10,16})-(${DEVICE})\\.yjs$`);
const IMAGE = /^resimler\/([^/]+)$/;

/** The kind of `path`, or null when sync ignores it (the marker, `esitleme/`, foreign files). */
export function syncPathKind(path: string): SyncPath | null {
  let match = TREE.exec(path);
  if (match) return { kind: 'doc', pageId: null, device: match[1] };
  match = PAGE.exec(path);
  if (match) return { kind: 'doc', pageId: match[1].toLowerCase(), device: match[2] };
  match = VERSION.exec(path);
  if (match) return { kind: 'version', pageId: match[1].toLowerCase(), time: Number(match[2]), device: match[3] };
  match = IMAGE.exec(path);
  const image = match && parseImageName(match[1]);
  if (image) return { kind: 'image', imageId: image.id, sealed: image.sealed };
  if (path === README_PATH) return { kind: 'readme' };
  return null;
}

/**
 * Names sync leaves alone by design and does not report: the folder marker and the sync records
 * of the devices. Any other name on the drive that is of no kind is a misfit worth telling about.
 */
export function ignoredByDesign(path: string): boolean {
  return path === MARKER_PATH || path.startsWith(`${SYNC_DIR}/`);
}
