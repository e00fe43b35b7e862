import { describe, expect, it } from 'vitest';
import { entrySignature } from '../storage/FolderStorage';
import { frameLock } from '../storage/frame';
import { MemoryFolderStorage } from '../storage/testing/MemoryFolderStorage';
import { SyncError } from './SyncError';
import { fakeSealedFile as sealFrame } from './testing/fakeSealedFile';
import { MemoryDrive } from './testing/MemoryDrive';
import { emptyState, FakeNotes, passOver, wordsFile, wordsOf } from './testing/syncFixtures';

const PAGE = '0b8e7c1a-5a52-4c4e-9d2f-3e1f00000001';
const OTHER = '0b8e7c1a-5a52-4c4e-9d2f-3e1f00000002';
const IMAGE = '7d0c4a9e-1f2b-4c3d-8e5f-6a7b00000001';
const bytesOf = (text: string): Uint8Array => new TextEncoder().encode(text);

describe('document files', () => {
  it('merges a page file present on both sides into both, overwriting neither', async () => {
    const storage = new MemoryFolderStorage('B');
    const drive = new MemoryDrive();
    const base = wordsFile(['ortak']);
    const path = `sayfalar/${PAGE}/A.yjs`;
    storage.put(path, wordsFile(['yerel'], base, 2));
    drive.add(path, wordsFile(['uzak'], base, 3));
    storage.put(`sayfalar/${OTHER}/B.yjs`, wordsFile(['yalniz-yerel']));
    drive.add(`agac/A.yjs`, wordsFile(['agac-a']));

    const state = emptyState();
    const counters = await passOver(storage, drive, new FakeNotes(), state);

    expect(wordsOf(storage.files.get(path)?.bytes)).toEqual(['ortak', 'uzak', 'yerel']);
    expect(wordsOf(drive.get(path))).toEqual(['ortak', 'uzak', 'yerel']);
    expect(wordsOf(storage.files.get('agac/A.yjs')?.bytes)).toEqual(['agac-a']);
    expect(wordsOf(drive.get(`sayfalar/${OTHER}/B.yjs`))).toEqual(['yalniz-yerel']);
    expect(counters).toEqual({ uploaded: 1, downloaded: 1, merged: 1, removed: 0, skipped: [] });
    // What both sides now hold is recorded, so a second pass has nothing to do.
    const before = { ...drive.calls };
    expect(await passOver(storage, drive, new FakeNotes(), state)).toEqual({ uploaded: 0, downloaded: 0, merged: 0, removed: 0, skipped: [] });
    expect(drive.calls).toEqual({ ...before, list: before.list + 1 });
  });

  it('downloads a file present on both sides with nothing new for the drive without uploading it', async () => {
    const storage = new MemoryFolderStorage('B');
    const drive = new MemoryDrive();
    const old = wordsFile(['bir']);
    storage.put('agac/A.yjs', old);
    drive.add('agac/A.yjs', wordsFile(['iki'], old));
    await passOver(storage, drive, new FakeNotes(), emptyState());
    expect(drive.calls.upload).toBe(0);
    expect(wordsOf(storage.files.get('agac/A.yjs')?.bytes)).toEqual(['bir', 'iki']);
  });

  it('never uploads or writes a page file that is not a frame', async () => {
    const storage = new MemoryFolderStorage('B');
    const drive = new MemoryDrive();
    storage.put(`sayfalar/${PAGE}/B.yjs`, bytesOf('bozuk'));
    drive.add(`sayfalar/${OTHER}/A.yjs`, bytesOf('bozuk'));
    await passOver(storage, drive, new FakeNotes(), emptyState());
    expect(drive.calls.upload).toBe(0);
    expect(storage.files.has(`sayfalar/${OTHER}/A.yjs`)).toBe(false);
  });

  it('merges a second remote file of one name into the first and removes it', async () => {
    const storage = new MemoryFolderStorage('B');
    const drive = new MemoryDrive();
    const path = `sayfalar/${PAGE}/A.yjs`;
    drive.add(path, wordsFile(['birinci'], undefined, 2));
    drive.add(path, wordsFile(['ikinci'], undefined, 3));
    drive.add(`resimler/${IMAGE}.png`, bytesOf('resim'));
    drive.add(`resimler/${IMAGE}.png`, bytesOf('resim'));
    await passOver(storage, drive, new FakeNotes(), emptyState());
    expect(drive.names()).toEqual([`resimler/${IMAGE}.png`, path]);
    expect(wordsOf(drive.get(path))).toEqual(['birinci', 'ikinci']);
    expect(wordsOf(storage.files.get(path)?.bytes)).toEqual(['birinci', 'ikinci']);
    expect(storage.files.get(`resimler/${IMAGE}.png`)?.bytes).toEqual(bytesOf('resim'));
  });
});

describe('sealed files', () => {
  it('takes sealed page files for unchanged plain copies and drops plain images with sealed twins', async () => {
    const storage = new MemoryFolderStorage('B');
    const drive = new MemoryDrive();
    const notes = new FakeNotes();
    const state = emptyState();
    const unchanged = `sayfalar/${PAGE}/A.yjs`;
    const edited = `sayfalar/${OTHER}/A.yjs`;
    const plainImage = `resimler/${IMAGE}.png`;
    for (const path of [unchanged, edited]) {
      storage.put(path, wordsFile(['acik']));
      drive.add(path, wordsFile(['acik']));
    }
    storage.put(plainImage, bytesOf('png'));
    drive.add(plainImage, bytesOf('png'));
    await passOver(storage, drive, notes, state);

    // Device A locks the section: its files arrive sealed, with a lock B has not opened.
    const sealedPage = sealFrame('kilit1', wordsFile(['gizli'], undefined, 5));
    for (const file of drive.files) if (file.name.startsWith('sayfalar/')) file.bytes = sealedPage;
    drive.add(`${plainImage}.sfr`, sealFrame('kilit1', bytesOf('png')));
    notes.sealedImages = [IMAGE.toUpperCase()];
    notes.locks = ['kilit1'];
    storage.put(edited, wordsFile(['yeni'], storage.files.get(edited)!.bytes, 6));

    await passOver(storage, drive, notes, state);
    expect(storage.files.get(unchanged)?.bytes).toEqual(sealedPage);
    expect(wordsOf(storage.files.get(edited)?.bytes)).toEqual(['acik', 'yeni']);
    expect(state.files[edited].x).toMatch(/^\d+:\d+\|[0-9a-f]{32}$/);
    expect(storage.files.has(plainImage)).toBe(false);
    expect(frameLock(storage.files.get(`${plainImage}.sfr`)!.bytes)).toBe('kilit1');
    expect(drive.names()).toEqual([`${plainImage}.sfr`, edited, unchanged].sort());

    // Opening the lock lets the remembered pair merge.
    notes.keyring.open.add('kilit1');
    await passOver(storage, drive, notes, state);
    expect(frameLock(storage.files.get(edited)!.bytes)).toBe('kilit1');
    expect(storage.files.get(edited)?.bytes).toEqual(drive.get(edited));
  });

  it('keeps the sealed copy of a version changed on both sides', async () => {
    const path = `gecmis/${PAGE}/1700000000000-A.yjs`;
    const plain = wordsFile(['surum']);
    const sealed = sealFrame('kilit1', plain);
    const cases = [
      { local: sealed, remote: wordsFile(['baska']), expected: sealed, uploads: 1 },
      { local: wordsFile(['baska']), remote: sealed, expected: sealed, uploads: 0 },
    ];
    for (const { local, remote, expected, uploads } of cases) {
      const storage = new MemoryFolderStorage('B');
      const drive = new MemoryDrive();
      const state = emptyState();
      const notes = new FakeNotes();
      notes.locks = ['kilit1'];
      storage.put(path, plain);
      drive.add(path, plain);
      await passOver(storage, drive, notes, state);
      storage.put(path, local);
      drive.files[0].bytes = remote;
      await passOver(storage, drive, notes, state);
      expect(storage.files.get(path)?.bytes).toEqual(expected);
      expect(drive.get(path)).toEqual(expected);
      expect(drive.calls.upload).toBe(uploads);
      expect(state.files[path].s).toBe('kilit1');
    }
  });
});

describe('content that becomes sealed', () => {
  /** Whether any content the drive holds or keeps (files, revisions, trash) carries the text in the clear. */
  const keepsText = (drive: MemoryDrive, text: string): boolean => drive.everything().some(({ bytes }) => Buffer.from(bytes).includes(text));

  it.each([
    // Erasing: the page and the version once each when replaced, the plain image once.
    ['a drive that erases for good', false, false, 3],
    // Replacing is an upload over the path there; only the plain image is erased.
    ['a drive that keeps what it deletes', true, true, 1],
  ])('leaves no plain copy of a page, version or image on %s, unless the drive keeps it', async (_, keepsErased, kept, erases) => {
    const storage = new MemoryFolderStorage('B');
    const drive = new MemoryDrive(keepsErased);
    const notes = new FakeNotes();
    notes.locks = ['kilit1'];
    const state = emptyState();
    const page = `sayfalar/${PAGE}/B.yjs`;
    const snapshot = `gecmis/${PAGE}/1700000000000-B.yjs`;
    const image = `resimler/${IMAGE}.png`;
    storage.put(page, wordsFile(['gizli-sayfa']));
    storage.put(snapshot, wordsFile(['gizli-surum']));
    storage.put(image, bytesOf('gizli-resim'));
    await passOver(storage, drive, notes, state);
    // Twice: the last sealed upload over content already sealed goes in place.
    for (const round of [1, 2]) {
      storage.put(page, sealFrame('kilit1', wordsFile(['gizli-sayfa', `tur${round}`])));
      storage.put(snapshot, sealFrame('kilit1', wordsFile(['gizli-surum', `tur${round}`])));
      storage.put(`${image}.sfr`, sealFrame('kilit1', bytesOf(`gizli-resim${round}`)));
      if (round === 1) storage.files.delete(image);
      notes.sealedImages = [IMAGE];
      await passOver(storage, drive, notes, state);
    }
    expect(drive.names()).toEqual([`${image}.sfr`, snapshot, page].sort());
    for (const text of ['gizli-sayfa', 'gizli-surum', 'gizli-resim']) expect(keepsText(drive, text), text).toBe(kept);
    expect(drive.calls.erase).toBe(erases);
  });
});

describe('removals', () => {
  it('keeps the newest 60 of its own versions a page has here, and trims no other device’s', async () => {
    const storage = new MemoryFolderStorage('B');
    const drive = new MemoryDrive();
    const at = (i: number, device: string) => `gecmis/${PAGE}/${1700000000000 + i * 1000}-${device}.yjs`;
    const own = Array.from({ length: 61 }, (_, i) => at(i + 10, 'B'));
    for (const path of own) storage.put(path, wordsFile([path]));
    // The oldest own version is on the drive too; an older own one lingers only there.
    drive.add(own[0], wordsFile([own[0]]));
    drive.add(at(5, 'B'), wordsFile(['eski']));
    const others = [0, 1, 2].map((i) => at(i, 'A'));
    for (const path of others) drive.add(path, wordsFile([path]));
    const counters = await passOver(storage, drive, new FakeNotes(), emptyState());
    const kept = [...own.slice(1), ...others].sort();
    expect(storage.paths('gecmis')).toEqual(kept);
    expect(drive.names()).toEqual(kept);
    expect(counters).toMatchObject({ uploaded: 60, downloaded: 3, removed: 2 });
  });

  it('removes every file of a purged page on both sides, whatever the case of its id', async () => {
    const storage = new MemoryFolderStorage('B');
    const drive = new MemoryDrive();
    const notes = new FakeNotes();
    const state = emptyState();
    storage.put(`sayfalar/${PAGE}/B.yjs`, wordsFile(['b']));
    drive.add(`sayfalar/${PAGE.toUpperCase()}/A.yjs`, wordsFile(['a']));
    drive.add(`gecmis/${PAGE}/1700000000000-A.yjs`, wordsFile(['v']));
    storage.put(`sayfalar/${OTHER}/B.yjs`, wordsFile(['kalir']));
    await passOver(storage, drive, notes, state);
    expect(storage.paths('gecmis')).toHaveLength(1);

    notes.purged = [PAGE];
    const counters = await passOver(storage, drive, notes, state);
    expect(storage.paths()).toEqual([`sayfalar/${OTHER}/B.yjs`]);
    expect(drive.names()).toEqual([`sayfalar/${OTHER}/B.yjs`]);
    expect(counters.removed).toBe(3);
    expect(Object.keys(state.files)).toEqual([`sayfalar/${OTHER}/B.yjs`]);
  });

  it('runs the after-tree step once, after the tree files and before the rest', async () => {
    const storage = new MemoryFolderStorage('B');
    const drive = new MemoryDrive();
    const notes = new FakeNotes();
    drive.add('agac/A.yjs', wordsFile(['agac']));
    drive.add(`sayfalar/${PAGE}/A.yjs`, wordsFile(['silinen']));
    // The tree just downloaded tells of the purge.
    notes.refresh = async () => {
      notes.refreshes++;
      expect(storage.files.has('agac/A.yjs')).toBe(true);
      notes.purged = [PAGE];
    };
    await passOver(storage, drive, notes, emptyState());
    expect(notes.refreshes).toBe(1);
    expect(drive.names()).toEqual(['agac/A.yjs']);
    expect(storage.paths('sayfalar')).toEqual([]);
  });
});

describe('read-me and foreign files', () => {
  it('uploads the read-me but never downloads it, and leaves other files alone', async () => {
    const cases = [
      { local: true, remote: false, drive: ['BENIOKU.txt'], folder: ['BENIOKU.txt'] },
      { local: false, remote: true, drive: ['BENIOKU.txt'], folder: [] },
    ];
    for (const { local, remote, drive: onDrive, folder } of cases) {
      const storage = new MemoryFolderStorage('B');
      const drive = new MemoryDrive();
      if (local) storage.put('BENIOKU.txt', bytesOf('oku'));
      if (remote) drive.add('BENIOKU.txt', bytesOf('oku'));
      storage.put('kavrak.json', bytesOf('{}'));
      storage.put('esitleme/A.json', bytesOf('{}'));
      drive.add('esitleme/A.json', bytesOf('{}'));
      await passOver(storage, drive, new FakeNotes(), emptyState());
      expect(drive.names()).toEqual([...onDrive, 'esitleme/A.json'].sort());
      expect(storage.paths().filter((path) => path === 'BENIOKU.txt')).toEqual(folder);
      expect(drive.calls.download).toBe(0);
    }
  });

  it('records images present on both sides as equal without moving them', async () => {
    const storage = new MemoryFolderStorage('B');
    const drive = new MemoryDrive();
    const state = emptyState();
    storage.put(`resimler/${IMAGE}.png`, bytesOf('bir'));
    drive.add(`resimler/${IMAGE}.png`, bytesOf('bir'));
    await passOver(storage, drive, new FakeNotes(), state);
    expect(drive.calls).toMatchObject({ download: 0, upload: 0 });
    expect(state.files[`resimler/${IMAGE}.png`]).toEqual({ l: expect.any(String), r: expect.any(String) });
  });
});

describe('failures within a pass', () => {
  const images = [1, 2, 3, 4, 5].map((n) => `resimler/${IMAGE.slice(0, -1)}${n}.png`);

  async function passWithFailures(failing: number[], kind: 'retry' | 'auth' = 'retry') {
    const storage = new MemoryFolderStorage('B');
    const drive = new MemoryDrive();
    for (const path of images) storage.put(path, bytesOf(path));
    drive.fail = (operation, name) => (failing.includes(images.indexOf(name) + 1) ? new SyncError(`olmadi ${name.slice(-5)}`, kind) : null);
    const outcome = await passOver(storage, drive, new FakeNotes(), emptyState()).then(
      () => null,
      (error: SyncError) => [error.kind, error.message],
    );
    return { outcome, uploaded: drive.names() };
  }

  it('ends the pass at the third failure in a row', async () => {
    const { outcome, uploaded } = await passWithFailures([1, 2, 3]);
    expect(outcome).toEqual(['retry', 'olmadi 3.png']);
    expect(uploaded).toEqual([]);
  });

  it('goes on after two failures and a success, and reports the count with the first message', async () => {
    const { outcome, uploaded } = await passWithFailures([1, 2, 4]);
    expect(outcome).toEqual(['retry', '3 dosya eşitlenemedi; yeniden denenecek. (olmadi 1.png)']);
    expect(uploaded).toEqual([images[2], images[4]]);
  });

  it('ends the pass at once when the grant is lost', async () => {
    const { outcome, uploaded } = await passWithFailures([2], 'auth');
    expect(outcome).toEqual(['auth', 'olmadi 2.png']);
    expect(uploaded).toEqual([images[0]]);
  });

  it('writes the state every 25 changes', async () => {
    const storage = new MemoryFolderStorage('B');
    const drive = new MemoryDrive();
    for (let i = 0; i < 60; i++) storage.put(`resimler/${IMAGE.slice(0, -2)}${String(i).padStart(2, '0')}.png`, bytesOf(`r${i}`));
    let checkpoints = 0;
    await passOver(storage, drive, new FakeNotes(), emptyState(), async () => void checkpoints++);
    expect(checkpoints).toBe(2);
  });
});
