/** Top folders of the notes folder; every stored path other than a root file starts with one. */
export const TOP_FOLDERS = ['agac', 'sayfalar', 'gecmis', 'resimler', 'esitleme'] as const;

/** Files that live directly in the notes folder root. */
export const ROOT_FILES = ['kavrak.json', 'BENIOKU.txt'] as const;

/** Folder of the tree document, one file per device. */
export const TREE_DIR = 'agac';
/** Folder of the page folders, `sayfalar/<page id>/<device>.yjs`. */
export const PAGES_DIR = 'sayfalar';
/** Folder of the history folders, `gecmis/<page id>/<time>-<device>.yjs`. */
export const HISTORY_DIR = 'gecmis';
/** Folder of the images, `resimler/<image id><ext>` and sealed `…<ext>.sfr`. */
export const IMAGES_DIR = 'resimler';
/** Folder of each device's cloud sync state. */
export const SYNC_DIR = 'esitleme';

/** Suffix of every document file; other files in document folders are ignored. */
export const DOC_SUFFIX = '.yjs';

/** Suffix a sealed image adds to its plain name. */
export const SEALED_IMAGE_SUFFIX = '.sfr';

/** The folder marker's path. */
export const MARKER_PATH = 'kavrak.json';
/** The readme's path. */
export const README_PATH = 'BENIOKU.txt';

/**
 * The first 9 bytes of a sealed file's payload, before the sealed box; they tell a sealed payload
 * apart from a document update.
 */
export const SEALED_MARK: Uint8Array = Uint8Array.of(0x01, 0x01, 0x00, 0x00, 0xdf, 0x00, 0x00, 0x00, 0x00);

/** Own file of `device` in a per-device document folder such as `agac` or `sayfalar/<id>`. */
export function deviceFilePath(dir: string, device: string): string {
  return `${dir}/${device}${DOC_SUFFIX}`;
}

/**
 * Where a document file that does not decode is kept aside: beside it, as `<name>.bozuk-<ms>`.
 * Such a name ends in no document suffix, so no reader merges it, and no sync rule takes it.
 */
export function damagedFilePath(path: string, at: number): string {
  return `${path}${DAMAGED_INFIX}${at}`;
}

/** What a kept-aside copy's name adds to the damaged file's name, before the time. */
export const DAMAGED_INFIX = '.bozuk-';
