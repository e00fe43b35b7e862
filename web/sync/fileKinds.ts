/** What a path of the notes folder is to sync; paths of no kind are left alone on both sides. */
export type SyncPath =
  | { kind: 'doc'; pageId: string | null }
  | { kind: 'version'; pageId: string; time: number }
  | { kind: 'image'; imageId: string; sealed: boolean }
  | { kind: 'readme' };

const UUID = '[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}';
const DEVICE = '[A-Za-z0-9]{1,16}';
const TREE = new RegExp(`^agac/${DEVICE}\\.yjs$`);
const PAGE = new RegExp(`^sayfalar/(${UUID})/${DEVICE}\\.yjs$`, 'i');
const VERSION = new RegExp(`^gecmis/(${UUID})/(\\d{10,16})-${DEVICE}\\.yjs$`, 'i');
const IMAGE = new RegExp(`^resimler/(${UUID})\\.(?:png|jpg|gif|webp)(\\.sfr)?$`, 'i');
const README = 'BENIOKU.txt';

/** The kind of `path`, or null when sync ignores it (the marker, `esitleme/`, foreign files). */
export function syncPathKind(path: string): SyncPath | null {
  if (TREE.test(path)) return { kind: 'doc', pageId: null };
  let match = PAGE.exec(path);
  if (match) return { kind: 'doc', pageId: match[1].toLowerCase() };
  match = VERSION.exec(path);
  if (match) return { kind: 'version', pageId: match[1].toLowerCase(), time: Number(match[2]) };
  match = IMAGE.exec(path);
  if (match) return { kind: 'image', imageId: match[1].toLowerCase(), sealed: match[2] !== undefined };
  if (path === README) return { kind: 'readme' };
  return null;
}
