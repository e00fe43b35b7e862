import { describe, expect, it } from 'vitest';
import { SEALED_MARK } from '../storage/folderLayout';
import { encodeFrame } from '../storage/frame';
import { MemoryFolderStorage } from '../storage/testing/MemoryFolderStorage';
import { REMOTE_FILE_LIMIT } from './CloudProvider';
import { loadSyncState, syncStatePath, type SyncState } from './SyncState';
import { fakeSealedFile } from './testing/fakeSealedFile';
import { MemoryDrive } from './testing/MemoryDrive';
import { emptyState, FakeNotes, passOver, wordsFile, wordsOf } from './testing/syncFixtures';

const OWN_PAGE = '0b8e7c1a-5a52-4c4e-9d2f-3e1f00000001';
const IMAGE = '7d0c4a9e-1f2b-4c3d-8e5f-6a7b00000001';
const OTHER_IMAGE = '7d0c4a9e-1f2b-4c3d-8e5f-6a7b00000002';
/** A page of another device that sorts after every misfit name, so it shows the pass went on to the end. */
const LATE_PAGE = 'ffffffff-5a52-4c4e-9d2f-3e1f00000009';
const NEW_PAGE = '0b8e7c1a-5a52-4c4e-9d2f-3e1f00000003';
const OWN_FILE = `sayfalar/${OWN_PAGE}/B.yjs`;
const T0 = 1_700_000_000_000;
const bytesOf = (text: string): Uint8Array => new TextEncoder().encode(text);
const version = (time: number, device: string, page = OWN_PAGE) => `gecmis/${page}/${time}-${device}.yjs`;
/** This device's 60 versions: a full history, so any version counted against it would cost one. */
const OWN_VERSIONS = Array.from({ length: 60 }, (_, i) => version(T0 + i * 600_000, 'B'));

/** What a row may do to the drive, the folder and the sync record before the pass it is checked on. */
interface Harm {
  drive: MemoryDrive;
  storage: MemoryFolderStorage;
  /** Replaces the sync record, as a file-sync service would hand over an altered state file. */
  reload: (stateFile: string) => Promise<void>;
}

/** A drive file's bytes replaced in place, as another client overwriting it. */
function overwrite(drive: MemoryDrive, name: string, bytes: Uint8Array): void {
  const file = drive.files.find((candidate) => candidate.name === name)!;
  file.bytes = bytes;
}

/** The first half of a file. */
const torn = (bytes: Uint8Array): Uint8Array => bytes.slice(0, Math.floor(bytes.length / 2));

const rows: { name: string; harm: (harm: Harm) => void | Promise<void>; skipped: string[]; arrives?: string[]; mended?: string[] }[] = [
  {
    name: 'a copy of the own file whose header names an unknown lock over junk',
    harm: ({ drive }) => overwrite(drive, OWN_FILE, encodeFrame({ kilit: 'yabanci' }, new Uint8Array([...SEALED_MARK, 1, 2, 3]))),
    skipped: [OWN_FILE],
  },
  {
    name: 'a copy of the own file sealed with a known lock but a malformed box',
    harm: ({ drive }) => overwrite(drive, OWN_FILE, encodeFrame({ kilit: 'kilit1' }, new Uint8Array([...SEALED_MARK, ...new Uint8Array(120).fill(7)]))),
    skipped: [OWN_FILE],
  },
  {
    name: 'a well-formed sealed copy of the own file for a lock the tree does not record',
    harm: ({ drive }) => overwrite(drive, OWN_FILE, fakeSealedFile('yabanci', wordsFile(['sahte']))),
    skipped: [OWN_FILE],
  },
  {
    // Without the key nothing tells it from a real seal: it may stand for another device's file, never for the own one.
    name: 'a copy of the own file sealed with a known lock whose key is not held here, with a box of the right shape',
    harm: ({ drive }) => overwrite(drive, OWN_FILE, encodeFrame({ kilit: 'kilit1' }, new Uint8Array([...SEALED_MARK, ...new Uint8Array(120).fill(1)]))),
    skipped: [],
  },
  {
    name: 'a bogus sealed version in place of an own version',
    harm: ({ drive }) => overwrite(drive, OWN_VERSIONS[0], encodeFrame({ kilit: 'yabanci' }, new Uint8Array([...SEALED_MARK, 9]))),
    // A version is a whole file that never changes: the copy here mends the drive's.
    skipped: [],
    mended: [OWN_VERSIONS[0]],
  },
  {
    name: '60 history names dated far ahead',
    harm: ({ drive }) => {
      for (let i = 0; i < 60; i++) drive.add(version(9_999_999_999_000 + i, 'X'), wordsFile([`gelecek${i}`]));
    },
    skipped: Array.from({ length: 60 }, (_, i) => version(9_999_999_999_000 + i, 'X')).sort(),
  },
  {
    name: '60 history names of another device, newer than all of this device’s',
    harm: ({ drive }) => {
      for (let i = 0; i < 60; i++) drive.add(version(T0 + 86_400_000 + i, 'X'), wordsFile([`yeni${i}`]));
    },
    skipped: [],
    arrives: Array.from({ length: 60 }, (_, i) => version(T0 + 86_400_000 + i, 'X')),
  },
  {
    name: 'upper-case and other misfit names',
    harm: ({ drive }) => {
      const misfits = [
        `RESIMLER/${IMAGE.toUpperCase()}.PNG`,
        `SAYFALAR/${NEW_PAGE}/A.yjs`,
        `sayfalar/${NEW_PAGE}/A.YJS`,
        `GECMIS/${OWN_PAGE}/${T0}-A.yjs`,
        `resimler/${OTHER_IMAGE}.png.SFR`,
        'resimler/kedi.png',
        `gecmis/${OWN_PAGE}/123-A.yjs`,
        `sayfalar/${NEW_PAGE}/${'A'.repeat(17)}.yjs`,
        'agac/ç.yjs',
        '../agac/A.yjs',
        'BENIOKU.TXT',
      ];
      for (const name of misfits) drive.add(name, wordsFile([name]));
      // Names sync leaves alone by design are not reported.
      drive.add('esitleme/A.json', bytesOf('{}'));
      drive.add('kavrak.json', bytesOf('{}'));
      // An image id in upper case is still an image id.
      drive.add(`resimler/${OTHER_IMAGE.toUpperCase()}.PNG`, bytesOf('resim'));
    },
    skipped: [
      '../agac/A.yjs',
      'BENIOKU.TXT',
      `GECMIS/${OWN_PAGE}/${T0}-A.yjs`,
      `RESIMLER/${IMAGE.toUpperCase()}.PNG`,
      `SAYFALAR/${NEW_PAGE}/A.yjs`,
      'agac/ç.yjs',
      `gecmis/${OWN_PAGE}/123-A.yjs`,
      `resimler/${OTHER_IMAGE}.png.SFR`,
      'resimler/kedi.png',
      `sayfalar/${NEW_PAGE}/${'A'.repeat(17)}.yjs`,
      `sayfalar/${NEW_PAGE}/A.YJS`,
    ],
    arrives: [`resimler/${OTHER_IMAGE.toUpperCase()}.PNG`],
  },
  {
    name: 'an entry listed above 64 MiB',
    harm: ({ drive }) => void drive.add(`resimler/${OTHER_IMAGE}.png`, bytesOf('küçük ama büyük görünüyor'), REMOTE_FILE_LIMIT + 1),
    skipped: [`resimler/${OTHER_IMAGE}.png`],
  },
  {
    name: '__proto__ and constructor names and records',
    harm: async ({ drive, reload }) => {
      drive.add('__proto__', bytesOf('{}'));
      drive.add('constructor', bytesOf('{}'));
      drive.add(`sayfalar/${NEW_PAGE}/__proto__.yjs`, wordsFile(['proto']));
      drive.add('agac/constructor.yjs', wordsFile(['kurucu']));
      await reload(
        JSON.stringify({
          account: 'hesap/klasor',
          files: JSON.parse('{"__proto__":{"l":"1:1","r":"x"},"constructor":{"l":"1:1","r":"x"},"toString":{"l":"","r":""}}'),
        }),
      );
    },
    skipped: ['__proto__', 'constructor', `sayfalar/${NEW_PAGE}/__proto__.yjs`],
    arrives: ['agac/constructor.yjs'],
  },
  {
    name: 'a truncated file of each kind',
    harm: ({ drive }) => {
      drive.add('agac/C.yjs', torn(wordsFile(['agac-c'])));
      drive.add(`sayfalar/${NEW_PAGE}/C.yjs`, torn(wordsFile(['sayfa-c'])));
      drive.add(version(T0, 'C'), torn(wordsFile(['surum-c'])));
      drive.add(`resimler/${OTHER_IMAGE}.webp.sfr`, torn(fakeSealedFile('kilit1', wordsFile(['resim-c']))));
      // A torn copy of the own file: the file here is whole, and it mends the drive's.
      overwrite(drive, OWN_FILE, torn(drive.get(OWN_FILE)!));
    },
    skipped: ['agac/C.yjs', version(T0, 'C'), `resimler/${OTHER_IMAGE}.webp.sfr`, `sayfalar/${NEW_PAGE}/C.yjs`],
  },
];

describe('a pass against broken or hostile peers on the drive', () => {
  it.each(rows)('$name: own files and history stay, every valid file arrives, and the pass reports what it skipped', async ({ harm, skipped, arrives = [], mended = [] }) => {
    const storage = new MemoryFolderStorage('B');
    const drive = new MemoryDrive();
    const notes = new FakeNotes();
    notes.locks = ['kilit1'];
    let state: SyncState = emptyState();
    storage.put('agac/B.yjs', wordsFile(['agac-b']));
    storage.put(OWN_FILE, wordsFile(['benim']));
    for (const path of OWN_VERSIONS) storage.put(path, wordsFile([path]));
    storage.put(`resimler/${IMAGE}.png`, bytesOf('resim-b'));
    drive.add(`sayfalar/${OWN_PAGE}/A.yjs`, wordsFile(['onun']));
    expect((await passOver(storage, drive, notes, state)).skipped).toEqual([]);
    const own = new Map(storage.paths().map((path) => [path, storage.files.get(path)!.bytes]));

    await harm({
      drive,
      storage,
      reload: async (stateFile) => {
        storage.put(syncStatePath('B'), bytesOf(stateFile));
        state = await loadSyncState(storage, 'B', 'hesap/klasor');
      },
    });
    const late = `sayfalar/${LATE_PAGE}/A.yjs`;
    drive.add(late, wordsFile(['son']));
    const result = await passOver(storage, drive, notes, state);

    expect(result.skipped).toEqual([...skipped].sort());
    for (const [path, bytes] of own) expect(storage.files.get(path)?.bytes, path).toEqual(bytes);
    for (const path of OWN_VERSIONS) expect(drive.get(path), path).toBeDefined();
    expect(wordsOf(storage.files.get(late)?.bytes)).toEqual(['son']);
    for (const path of arrives) expect(storage.files.has(path), path).toBe(true);
    for (const path of mended) expect(drive.get(path), path).toEqual(own.get(path));
    for (const path of skipped) if (!own.has(path)) expect(storage.files.has(path), path).toBe(false);
    // The record keeps paths only, and no key of it can reach an object's prototype.
    expect(Object.getPrototypeOf(state.files)).toBeNull();
    expect(Object.keys(state.files).filter((path) => !path.includes('/') && path !== 'BENIOKU.txt')).toEqual([]);
  });

  it('mends the drive’s torn copy of the own file from the whole one here', async () => {
    const storage = new MemoryFolderStorage('B');
    const drive = new MemoryDrive();
    const state = emptyState();
    storage.put(OWN_FILE, wordsFile(['benim']));
    await passOver(storage, drive, new FakeNotes(), state);
    overwrite(drive, OWN_FILE, torn(drive.get(OWN_FILE)!));
    await passOver(storage, drive, new FakeNotes(), state);
    expect(wordsOf(drive.get(OWN_FILE))).toEqual(['benim']);
  });
});
