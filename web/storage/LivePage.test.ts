import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as Y from 'yjs';
import { decodeFrame, encodeFrame } from './frame';
import type { LivePage, PageState } from './LivePage';
import { sealFrame } from './testing/FakeLockCodec';
import { TestNotes } from './testing/TestNotes';

const PAGE = '11111111-2222-4333-8444-555555555555';
const LOCK = '0f8fad5b-d9cb-469f-a165-70867728950e';
const START = Date.UTC(2024, 5, 10, 9, 0, 0);

let notes: TestNotes;
let pageWrites: number[];

function type(page: LivePage, text: string): void {
  const paragraph = new Y.XmlElement('paragraph');
  paragraph.insert(0, [new Y.XmlText(text)]);
  const content = page.doc.getXmlFragment('default');
  content.insert(content.length, [paragraph]);
}

function addSticky(page: LivePage, id: string, kind = 'note'): void {
  page.doc.getMap('stickies').set(id, { kind, text: id, color: 'pink' });
}

async function openLoaded(): Promise<LivePage> {
  const page = notes.pages.open(PAGE);
  await page.loaded;
  return page;
}

function watchStates(page: LivePage): PageState[] {
  const states: PageState[] = [];
  page.subscribe((state) => states.push(state));
  return states;
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(START);
  notes = new TestNotes();
  notes.addPage(PAGE, { title: 'Toplantı' });
  pageWrites = [];
  const write = notes.storage.write.bind(notes.storage);
  notes.storage.write = async (path, bytes) => {
    const entry = await write(path, bytes);
    if (path.startsWith('sayfalar/')) pageWrites.push(Date.now() - START);
    return entry;
  };
});

afterEach(() => {
  vi.useRealTimers();
});

describe('LivePage saving', () => {
  it('saves about every 4 s while the user keeps typing and 700 ms after typing stops', async () => {
    const page = await openLoaded();
    expect(page.state).toBe('saved');
    for (let i = 0; i < 100; i++) {
      type(page, `satır ${i}`);
      expect(page.state).toBe('saving');
      await vi.advanceTimersByTimeAsync(100);
    }
    // The last keystroke was at 9900 ms.
    await vi.advanceTimersByTimeAsync(2000);
    expect(pageWrites).toEqual([4000, 8000, 10600]);
    expect(page.state).toBe('saved');
    const stored = new Y.Doc();
    Y.applyUpdate(stored, decodeFrame(notes.storage.files.get(`sayfalar/${PAGE}/d1.yjs`)!.bytes)!.data);
    expect(stored.getXmlFragment('default').length).toBe(100);
  });

  it('shows error on a failing storage, reports the problem and retries every 3 s until it saves', async () => {
    const page = await openLoaded();
    const states = watchStates(page);
    notes.storage.failures.write = 'Dosya yazılamadı: disk dolu (os error 28)';
    type(page, 'kaybolmasın');
    await vi.advanceTimersByTimeAsync(700);
    expect(page.state).toBe('error');
    expect(notes.problems).toEqual(['Dosya yazılamadı: disk dolu (os error 28)']);
    const attempts = () => notes.storage.calls.write;
    expect(attempts()).toBe(1);
    await vi.advanceTimersByTimeAsync(2999);
    expect(attempts()).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(attempts()).toBe(2);
    await vi.advanceTimersByTimeAsync(3000);
    expect(attempts()).toBe(3);
    delete notes.storage.failures.write;
    await vi.advanceTimersByTimeAsync(3000);
    expect(page.state).toBe('saved');
    expect(notes.problems.at(-1)).toBeNull();
    expect(states).toEqual(['saving', 'error', 'saved']);
    expect(notes.storage.files.has(`sayfalar/${PAGE}/d1.yjs`)).toBe(true);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(pageWrites).toHaveLength(1);
  });

  it('a new change after an error goes back to saving with the usual debounce', async () => {
    const page = await openLoaded();
    notes.storage.failures.write = 'Dosya yazılamadı.';
    type(page, 'a');
    await vi.advanceTimersByTimeAsync(700);
    expect(page.state).toBe('error');
    delete notes.storage.failures.write;
    await vi.advanceTimersByTimeAsync(1000);
    type(page, 'b');
    expect(page.state).toBe('saving');
    await vi.advanceTimersByTimeAsync(700);
    expect(page.state).toBe('saved');
  });

  it('writes nothing while the notes service is frozen', async () => {
    const page = await openLoaded();
    notes.frozen = true;
    type(page, 'a');
    await vi.advanceTimersByTimeAsync(5000);
    await page.flush();
    expect(pageWrites).toEqual([]);
  });

  it('saves at once a page whose own file was changed by someone else before it opened', async () => {
    const earlier = await openLoaded();
    type(earlier, 'a');
    await earlier.release();
    const bytes = notes.storage.files.get(`sayfalar/${PAGE}/d1.yjs`)!.bytes;
    // Merged once, then rewritten by a sync download.
    const reopened = notes.pages.open(PAGE);
    await reopened.loaded;
    const outside = new Y.Doc();
    Y.applyUpdate(outside, decodeFrame(bytes)!.data);
    outside.getMap('stickies').set('s1', { text: 'dışarıdan' });
    notes.storage.put(`sayfalar/${PAGE}/d1.yjs`, encodeFrame({ cihaz: 'd1', zaman: 1 }, Y.encodeStateAsUpdate(outside)));
    await reopened.file.load();
    expect(reopened.state).toBe('saving');
    const before = pageWrites.length;
    await vi.advanceTimersByTimeAsync(700);
    expect(pageWrites.length).toBe(before + 1);
    expect(reopened.state).toBe('saved');
  });
});

const LOCKED_TEXT = 'Bu sayfa kilitli bir bölümde; önce bölümün kilidini aç.';

function paragraphsOf(doc: Y.Doc): string[] {
  return doc
    .getXmlFragment('default')
    .toArray()
    .map((node) => (node as Y.XmlElement).toArray().map((text) => (text as Y.XmlText).toString()).join(''));
}

/** The text of this device's own page file, as another reader would see it. */
function storedParagraphs(): string[] {
  const stored = new Y.Doc();
  Y.applyUpdate(stored, decodeFrame(notes.storage.files.get(`sayfalar/${PAGE}/d1.yjs`)!.bytes)!.data);
  return paragraphsOf(stored);
}

function putPlain(device: string, text: string): void {
  const doc = new Y.Doc();
  const paragraph = new Y.XmlElement('paragraph');
  paragraph.insert(0, [new Y.XmlText(text)]);
  doc.getXmlFragment('default').insert(0, [paragraph]);
  notes.storage.put(`sayfalar/${PAGE}/${device}.yjs`, encodeFrame({ cihaz: device, zaman: 1 }, Y.encodeStateAsUpdate(doc)));
}

function putSealed(device: string, text: string): void {
  putPlain(device, text);
  const path = `sayfalar/${PAGE}/${device}.yjs`;
  notes.storage.put(path, sealFrame(LOCK, notes.storage.files.get(path)!.bytes));
}

async function mergeFolder(page: LivePage): Promise<void> {
  await page.file.merge(await notes.storage.list(`sayfalar/${PAGE}`));
}

describe('a page whose save is blocked by a file sealed under a lock this device cannot open', () => {
  const lifts: [string, () => void][] = [
    ['the lock opens', () => notes.openLocks.add(LOCK)],
    ['the file goes away', () => notes.storage.files.delete(`sayfalar/${PAGE}/d3.yjs`)],
    ['the file changes into one that opens', () => putPlain('d3', 'artık açık')],
  ];

  it.each(lifts)('opens read-only with the readable text and the reason, and becomes editable when %s', async (_how, lift) => {
    putPlain('d2', 'okunan metin');
    putSealed('d3', 'gizli metin');
    const page = await openLoaded();
    expect(page.isLoaded).toBe(true);
    expect(page.blockedReason).toBe(LOCKED_TEXT);
    expect(page.state).toBe('error');
    expect(paragraphsOf(page.doc)).toEqual(['okunan metin']);
    expect(notes.problems).toEqual([LOCKED_TEXT]);
    await expect(notes.pages.withPage(PAGE, async () => 'değişti')).rejects.toMatchObject({ status: 423, code: 'kilitli', message: LOCKED_TEXT });

    const states = watchStates(page);
    lift();
    await mergeFolder(page);
    await vi.advanceTimersByTimeAsync(0);
    expect(page.blockedReason).toBeNull();
    expect(states.at(-1)).toBe('saved');
    type(page, 'yeni satır');
    await vi.advanceTimersByTimeAsync(700);
    expect(page.state).toBe('saved');
    expect(storedParagraphs()).toContain('yeni satır');
    expect(notes.problems.at(-1)).toBeNull();
  });

  it('keeps edits made before the block arrived, says so on flush and release, and saves them when it lifts', async () => {
    putPlain('d2', 'okunan metin');
    const page = await openLoaded();
    const states = watchStates(page);
    type(page, 'engelden önce');
    putSealed('d3', 'gizli metin');
    await mergeFolder(page);
    expect(page.blockedReason).toBe(LOCKED_TEXT);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(pageWrites).toEqual([]);
    expect(page.state).toBe('error');
    expect(notes.problems).toEqual([LOCKED_TEXT]);
    expect(page.holdsUnsavedEdits).toBe(true);
    expect(await notes.pages.flushAll()).toEqual([page]);

    // Released meanwhile: the page stays live with its edits instead of closing without them.
    await page.release();
    expect(notes.pages.get(PAGE)).toBe(page);
    expect(paragraphsOf(page.doc)).toEqual(['okunan metin', 'engelden önce']);

    notes.storage.files.delete(`sayfalar/${PAGE}/d3.yjs`);
    await mergeFolder(page);
    await vi.advanceTimersByTimeAsync(0);
    expect(storedParagraphs()).toEqual(['okunan metin', 'engelden önce']);
    expect(states.slice(0, 2)).toEqual(['saving', 'error']);
    expect(states.at(-1)).toBe('saved');
    expect(notes.problems.at(-1)).toBeNull();
    expect(notes.pages.get(PAGE)).toBeUndefined();
    expect(page.file.isClosed).toBe(true);
  });
});

describe('a page whose own file on this device exists but does not read', () => {
  const OWN = `sayfalar/${PAGE}/d1.yjs`;
  const FAILURE = 'Dosya okunamadı: Permission denied (os error 13)';
  const UNREAD_TEXT = `Bu sayfanın bu cihazdaki dosyası okunamadığı için değişiklikler kaydedilmiyor: ${FAILURE}`;

  /** Fails the next `times` reads of the own file; answers what makes it read again. */
  function failOwnReads(times: number): () => void {
    const read = notes.storage.read.bind(notes.storage);
    let left = times;
    notes.storage.read = async (path) => {
      if (path === OWN && left > 0) {
        left--;
        throw new Error(FAILURE);
      }
      return read(path);
    };
    return () => {
      left = 0;
    };
  }

  it('merges it when a repeated read succeeds, and saves it with the new edit', async () => {
    putPlain('d1', 'diskteki metin');
    failOwnReads(2);
    const page = await openLoaded();
    expect(page.blockedReason).toBeNull();
    type(page, 'yeni satır');
    await vi.advanceTimersByTimeAsync(700);
    expect(storedParagraphs()).toEqual(['diskteki metin', 'yeni satır']);
  });

  it('holds its saves with the reason instead of writing over it, and saves both once it reads', async () => {
    putPlain('d1', 'diskteki metin');
    const heal = failOwnReads(Infinity);
    const onDisk = notes.storage.files.get(OWN)!.bytes;
    const page = await openLoaded();
    expect([page.isLoaded, page.state, page.blockedReason]).toEqual([true, 'error', UNREAD_TEXT]);
    expect(notes.problems).toEqual([UNREAD_TEXT]);
    await expect(notes.pages.withPage(PAGE, async () => 'değişti')).rejects.toMatchObject({ status: 423, code: 'okunamadi', message: UNREAD_TEXT });

    type(page, 'yeni satır');
    await mergeFolder(page);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(pageWrites).toEqual([]);
    expect(notes.storage.files.get(OWN)!.bytes).toBe(onDisk);
    expect(page.holdsUnsavedEdits).toBe(true);

    heal();
    await mergeFolder(page);
    await vi.advanceTimersByTimeAsync(0);
    expect(page.blockedReason).toBeNull();
    expect(page.state).toBe('saved');
    expect(storedParagraphs().sort()).toEqual(['diskteki metin', 'yeni satır']);
    expect(notes.problems.at(-1)).toBeNull();
  });
});

describe('LivePage loading', () => {
  it('shows error and reports the problem when the files cannot be listed', async () => {
    notes.storage.failures.list = 'Klasör okunamadı.';
    const page = notes.pages.open(PAGE);
    await expect(page.loaded).rejects.toThrow('Klasör okunamadı.');
    expect(page.state).toBe('error');
    expect(notes.problems).toEqual(['Klasör okunamadı.']);
  });

  it('loads from the files of a recent listing without listing again, and lists when there is none', async () => {
    putPlain('d2', 'from the other device');
    const listing = await notes.storage.list(`sayfalar/${PAGE}`);
    putPlain('d3', 'written after the listing');
    const asked: string[] = [];
    notes.recentFiles = (dir) => {
      asked.push(dir);
      return listing;
    };
    const listsBefore = notes.storage.calls.list;
    const page = await openLoaded();
    expect(asked).toEqual([`sayfalar/${PAGE}`]);
    expect(notes.storage.calls.list).toBe(listsBefore);
    expect(paragraphsOf(page.doc)).toEqual(['from the other device']);
    // What the listing missed comes with the next merge over a fresh one.
    await mergeFolder(page);
    expect(paragraphsOf(page.doc).sort()).toEqual(['from the other device', 'written after the listing']);
    await page.release();

    notes.recentFiles = () => null;
    const again = await openLoaded();
    expect(notes.storage.calls.list).toBe(listsBefore + 2);
    expect(paragraphsOf(again.doc).sort()).toEqual(['from the other device', 'written after the listing']);
  });

  it('loads only after the notes service started', async () => {
    let started!: () => void;
    notes.ready = new Promise<void>((resolve) => (started = resolve));
    const page = notes.pages.open(PAGE);
    await vi.advanceTimersByTimeAsync(100);
    expect(notes.storage.calls.list).toBe(0);
    expect(page.state).toBe('loading');
    started();
    await page.loaded;
    expect(page.state).toBe('saved');
  });
});

describe('LivePage holders', () => {
  it('closes on the last release after saving pending changes at once', async () => {
    const page = await openLoaded();
    expect(notes.pages.open(PAGE)).toBe(page);
    type(page, 'a');
    await page.release();
    expect(notes.pages.get(PAGE)).toBe(page);
    expect(pageWrites).toEqual([]);
    await page.release();
    expect(pageWrites).toEqual([0]);
    expect(notes.pages.get(PAGE)).toBeUndefined();
    expect(page.file.isClosed).toBe(true);
    expect(notes.pages.open(PAGE)).not.toBe(page);
  });

  it('stays live when taken again while its last release was saving', async () => {
    const page = await openLoaded();
    type(page, 'a');
    const releasing = page.release();
    expect(notes.pages.open(PAGE)).toBe(page);
    await releasing;
    expect(notes.pages.get(PAGE)).toBe(page);
    expect(page.file.isClosed).toBe(false);
  });

  it('keeps a page whose save is failing live after its last release, and closes it once a retry saved it', async () => {
    const page = await openLoaded();
    notes.storage.failures.write = 'Dosya yazılamadı.';
    type(page, 'kaybolmasın');
    await page.release();
    expect(page.state).toBe('error');
    expect(notes.pages.get(PAGE)).toBe(page);
    expect(page.file.isClosed).toBe(false);
    delete notes.storage.failures.write;
    await vi.advanceTimersByTimeAsync(3000);
    expect(notes.storage.files.has(`sayfalar/${PAGE}/d1.yjs`)).toBe(true);
    expect(notes.pages.get(PAGE)).toBeUndefined();
    expect(page.file.isClosed).toBe(true);
  });

  it('withPage releases the page even when the action fails', async () => {
    await expect(
      notes.pages.withPage(PAGE, async (page) => {
        expect(page.isLoaded).toBe(true);
        throw new Error('eylem');
      }),
    ).rejects.toThrow('eylem');
    expect(notes.pages.get(PAGE)).toBeUndefined();
  });

  it('discard drops the pending save', async () => {
    const page = await openLoaded();
    type(page, 'a');
    notes.pages.discard(PAGE);
    await vi.advanceTimersByTimeAsync(5000);
    expect(pageWrites).toEqual([]);
    expect(notes.pages.get(PAGE)).toBeUndefined();
  });

  it('notifies listeners only on real state changes, and not after unsubscribing', async () => {
    const page = await openLoaded();
    const states = watchStates(page);
    const other = vi.fn();
    const unsubscribe = page.subscribe(other);
    type(page, 'a');
    type(page, 'b');
    unsubscribe();
    await vi.advanceTimersByTimeAsync(700);
    expect(states).toEqual(['saving', 'saved']);
    expect(other).toHaveBeenCalledTimes(1);
  });
});

describe('after a save', () => {
  it('touches the tree when due or when the sticky count changed, and forced on release', async () => {
    const page = await openLoaded();
    type(page, 'a');
    await vi.advanceTimersByTimeAsync(700);
    expect(notes.touches).toEqual([{ pageId: PAGE, stickyCount: 0, at: new Date(START).toISOString() }]);

    await vi.advanceTimersByTimeAsync(10_000);
    type(page, 'b'); // within a minute of the last touch, same sticky count
    await vi.advanceTimersByTimeAsync(700);
    expect(notes.touches).toHaveLength(1);

    addSticky(page, 's1');
    addSticky(page, 't1', 'text');
    await vi.advanceTimersByTimeAsync(700);
    expect(notes.touches).toHaveLength(2);
    expect(notes.touches[1].stickyCount).toBe(1);
    expect(notes.rows.get(PAGE)!.stickyCount).toBe(1);

    await vi.advanceTimersByTimeAsync(60_000);
    type(page, 'c');
    await vi.advanceTimersByTimeAsync(700);
    expect(notes.touches).toHaveLength(3);

    await vi.advanceTimersByTimeAsync(100);
    type(page, 'd');
    const editedAt = Date.now();
    await page.release();
    expect(notes.touches).toHaveLength(4);
    expect(notes.touches[3].at).toBe(new Date(editedAt).toISOString());
  });

  it('takes an automatic snapshot under the current title at most every 10 minutes', async () => {
    const page = await openLoaded();
    type(page, 'ilk');
    await vi.advanceTimersByTimeAsync(700);
    expect(notes.storage.paths('gecmis')).toEqual([`gecmis/${PAGE}/${START + 700}-d1.yjs`]);
    type(page, 'ikinci');
    await vi.advanceTimersByTimeAsync(700);
    expect(notes.storage.paths('gecmis')).toHaveLength(1);
    notes.rows.get(PAGE)!.title = 'Yeni başlık';
    await vi.advanceTimersByTimeAsync(600_000);
    type(page, 'üçüncü');
    await vi.advanceTimersByTimeAsync(700);
    const { versions } = await notes.history.versions(PAGE);
    expect(versions.map((version) => version.title)).toEqual(['Yeni başlık', 'Toplantı']);
  });

  it('takes no snapshot of a page the tree no longer lists, and a failing snapshot does not fail the save', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const page = await openLoaded();
    notes.rows.delete(PAGE);
    type(page, 'a');
    await vi.advanceTimersByTimeAsync(700);
    expect(notes.storage.paths('gecmis')).toEqual([]);

    notes.addPage(PAGE, { title: 'geri' });
    notes.storage.failures.list = 'liste yok';
    type(page, 'b');
    await vi.advanceTimersByTimeAsync(700);
    expect(page.state).toBe('saved');
    expect(warn).toHaveBeenCalledWith('[yerel] geçmiş kopyası alınamadı:', expect.any(Error));
    warn.mockRestore();
  });
});
