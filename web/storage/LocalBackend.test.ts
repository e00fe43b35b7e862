import { afterEach, describe, expect, it, vi } from 'vitest';
import * as Y from 'yjs';
import { DeviceFileDoc } from './DeviceFileDoc';
import { decodeFrame, encodeFrame } from './frame';
import { MARKER_BYTES, README_BYTES } from './folderMarker';
import { LocalBackend } from './LocalBackend';
import { NotesTree } from './NotesTree';
import { sealFrame } from './testing/FakeLockCodec';
import { addSticky, startBackend, TEST_LOCK_ITERATIONS, textOf, typeParagraph, writeParagraph } from './testing/backendHelpers';
import { Keyring } from './Keyring';
import { MemoryFolderStorage } from './testing/MemoryFolderStorage';
import { rejection } from './testing/rejection';
import { SharedFolder } from './testing/SharedFolder';
import { LOCK } from './testing/ids';

afterEach(() => {
  vi.useRealTimers();
});


describe('start-up', () => {
  it('on an empty folder writes exactly the marker, the readme, the tree file and the welcome page', async () => {
    const storage = new MemoryFolderStorage('d1');
    const backend = await startBackend(storage);
    const view = backend.tree.tree();
    const [page] = view.pages;
    expect(storage.paths()).toEqual(['BENIOKU.txt', 'agac/d1.yjs', 'kavrak.json', `sayfalar/${page.id}/d1.yjs`]);
    expect(storage.files.get('kavrak.json')?.bytes).toEqual(MARKER_BYTES);
    expect(storage.files.get('BENIOKU.txt')?.bytes).toEqual(README_BYTES);
    expect(view.notebooks.map((notebook) => notebook.name)).toEqual(['Defterim']);
    expect(view.sections.map((section) => [section.name, section.color, section.parentId])).toEqual([
      ['Genel', 'purple', null],
      ['İşler', 'orange', null],
      ['Fikirler', 'green', null],
    ]);
    expect(page).toMatchObject({ title: 'Hoş geldin', sectionId: view.sections[0].id, parentId: null, stickyCount: 0 });
    expect(page.contentUpdatedAt).toEqual(expect.any(String));
    expect([...backend.tree.maps.seeds.entries()]).toEqual([[view.notebooks[0].id, { device: 'd1', page: page.id, at: page.contentUpdatedAt }]]);
    expect(await textOf(backend, page.id)).toMatch(/^Burası senin defterin\./);
  });

  it('writes the welcome page block by block, with its marks, heading level and one list of unchecked tasks', async () => {
    const storage = new MemoryFolderStorage('d1');
    const backend = await startBackend(storage);
    const [page] = backend.tree.tree().pages;
    const frame = decodeFrame(storage.files.get(`sayfalar/${page.id}/d1.yjs`)!.bytes)!;
    expect(frame.meta).toEqual({ cihaz: 'd1', zaman: expect.any(Number) });
    const doc = new Y.Doc();
    Y.applyUpdate(doc, frame.data);
    const blocks = doc.getXmlFragment('default').toArray() as Y.XmlElement[];
    const delta = (element: Y.XmlElement) => (element.get(0) as Y.XmlText).toDelta();
    expect(blocks.map((block) => block.nodeName)).toEqual(['paragraph', 'heading', 'taskList', 'paragraph']);
    expect(delta(blocks[0])).toEqual([
      { insert: 'Burası senin defterin. Solda ' },
      { insert: 'renkli bölüm ayraçları ve bölümün konuları', attributes: { bold: {} } },
      { insert: ', üstte konunun sayfaları, ortada yazı var. ' },
      { insert: 'Yazdıkların kendiliğinden bu cihaza kaydedilir', attributes: { highlight: { color: 'yellow' } } },
      { insert: ', Kaydet düğmesi yok.' },
    ]);
    expect(blocks[1].getAttributes()).toEqual({ level: 2 });
    expect(delta(blocks[1])).toEqual([{ insert: 'İlk denemeler' }]);
    const items = blocks[2].toArray() as Y.XmlElement[];
    expect(items.map((item) => [item.nodeName, item.getAttribute('checked'), delta(item.get(0) as Y.XmlElement)[0].insert])).toEqual([
      ['taskItem', false, 'Bir cümle seç, üstteki sarı fosforlu kaleme tıkla'],
      ['taskItem', false, 'Araç çubuğundan bir post-it ekle ve sayfada sürükle'],
      ['taskItem', false, 'Ctrl+V ile bir ekran görüntüsü yapıştır'],
      ['taskItem', false, 'Ctrl+K ile ara, Alt+N ile hızlı not aç'],
    ]);
    expect(items.every((item) => (item.get(0) as Y.XmlElement).nodeName === 'paragraph')).toBe(true);
    expect(delta(blocks[3])).toEqual([
      { insert: 'Notların bu cihazdaki bir klasörde durur; yerini Ayarlar > "Notların klasörü" gösterir. Bu sayfayı silebilir ya da adını değiştirebilirsin.' },
    ]);
  });

  it('seeds nothing when the tree folder holds files, even unreadable ones; the marker still goes in', async () => {
    const storage = new MemoryFolderStorage('d1');
    storage.put('agac/d2.yjs', Uint8Array.of(1, 2, 3));
    const backend = await startBackend(storage);
    expect(backend.tree.isEmpty()).toBe(true);
    expect(storage.paths()).toEqual(['BENIOKU.txt', 'agac/d2.yjs', 'kavrak.json']);
  });

  it('never rewrites an existing marker, nor adds a readme beside it', async () => {
    const storage = new MemoryFolderStorage('d1');
    storage.put('kavrak.json', Uint8Array.of(123, 125));
    await startBackend(storage);
    expect(storage.files.get('kavrak.json')?.bytes).toEqual(Uint8Array.of(123, 125));
    expect(storage.paths().includes('BENIOKU.txt')).toBe(false);
  });

  it('joins a folder another device started without seeding a second welcome notebook', async () => {
    const folder = new SharedFolder();
    await startBackend(folder.device('d1'));
    const second = await startBackend(folder.device('d2'));
    expect(second.tree.tree().notebooks).toHaveLength(1);
    expect(folder.files.paths('agac')).toEqual(['agac/d1.yjs']);
  });

  it('reports a failed start-up through ready and every request', async () => {
    const storage = new MemoryFolderStorage('d1');
    storage.failures.info = 'Klasör yok: /notlar';
    const backend = new LocalBackend(storage, { pollMs: 0 });
    await expect(backend.ready).rejects.toThrow('Klasör yok: /notlar');
    await expect(backend.handle('GET', '/api/tree')).rejects.toThrow('Klasör yok: /notlar');
  });
});

describe('polling', () => {
  it('opens a page from the pages listing while no poll has run since, and lists its folder after one', async () => {
    vi.useFakeTimers();
    const storage = new MemoryFolderStorage('d1');
    const backend = new LocalBackend(storage);
    await backend.ready;
    const pageId = backend.tree.tree().pages[0].id;
    const dir = `sayfalar/${pageId}`;
    // Past start-up, when polls stop listing the pages folder for a search to come.
    await vi.advanceTimersByTimeAsync(20_000);
    expect(backend.recentFiles(dir)).toBeNull();
    await backend.listPages();
    expect(backend.recentFiles(dir)?.map((entry) => entry.path)).toEqual([`${dir}/d1.yjs`]);
    expect(backend.recentFiles('sayfalar/0f8fad5b-d9cb-469f-a165-70867728950e')).toBeNull();
    const lists = storage.calls.list;
    const page = backend.open(pageId);
    await page.loaded;
    expect(storage.calls.list).toBe(lists);
    expect(page.doc.getXmlFragment('default').length).toBeGreaterThan(0);
    await page.release();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(backend.recentFiles(dir)).toBeNull();
    backend.stop();
  });

  it('polls every 5 s from start-up until stopped, and not at all with an interval of 0', async () => {
    vi.useFakeTimers();
    // Each poll begins by listing the tree's files.
    const polled = (storage: MemoryFolderStorage) => {
      const seen = { polls: 0 };
      const list = storage.list.bind(storage);
      storage.list = (dir, deep) => {
        if (dir === 'agac') seen.polls++;
        return list(dir, deep);
      };
      return seen;
    };
    const storage = new MemoryFolderStorage('d1');
    const backend = new LocalBackend(storage);
    await backend.ready;
    const seen = polled(storage);
    await vi.advanceTimersByTimeAsync(14_999);
    expect(seen.polls).toBe(2);
    backend.stop();
    await vi.advanceTimersByTimeAsync(20_000);
    expect(seen.polls).toBe(2);
    const quietStorage = new MemoryFolderStorage('d2');
    const quiet = new LocalBackend(quietStorage, { pollMs: 0 });
    await quiet.ready;
    const quietSeen = polled(quietStorage);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(quietSeen.polls).toBe(0);
  });

  it('runs one poll at a time, and none while frozen', async () => {
    const storage = new MemoryFolderStorage('d1');
    const backend = await startBackend(storage);
    const first = backend.refresh();
    expect(backend.refresh()).toBe(first);
    await first;
    backend.freeze();
    const lists = storage.calls.list;
    await backend.refresh();
    expect(storage.calls.list).toBe(lists);
    backend.unfreeze();
    await backend.refresh();
    expect(storage.calls.list).toBeGreaterThan(lists);
  });

  it('merges other devices’ tree and open pages, and tells tree listeners only when the tree changed', async () => {
    const folder = new SharedFolder();
    const one = await startBackend(folder.device('d1'));
    const two = await startBackend(folder.device('d2'));
    const heard = vi.fn();
    const remove = one.onTreeChange(heard);
    await one.refresh();
    expect(heard).not.toHaveBeenCalled();
    const [page] = one.tree.tree().pages;
    const open = one.open(page.id);
    await open.loaded;
    await two.tree.patchPage(page.id, { title: 'Merhaba' });
    await writeParagraph(two, page.id, 'İkinci cihazdan');
    await one.refresh();
    expect(heard).toHaveBeenCalledTimes(1);
    expect(one.tree.page(page.id)?.title).toBe('Merhaba');
    expect(await textOf(one, page.id)).toContain('İkinci cihazdan');
    remove();
    await two.tree.patchPage(page.id, { title: 'Yine' });
    await one.refresh();
    expect(heard).toHaveBeenCalledTimes(1);
    await open.release();
  });

  it('drops the files and the open page of a page purged on another device at the next poll', async () => {
    const folder = new SharedFolder();
    const one = await startBackend(folder.device('d1'));
    const two = await startBackend(folder.device('d2'));
    const section = one.tree.tree().sections[0].id;
    const page = (await one.tree.createPage({ sectionId: section, title: 'Geçici' })).id;
    await two.refresh();
    await writeParagraph(one, page, 'bir');
    await one.snapshot(page, new Y.Doc(), 'Geçici', true);
    const open = one.open(page);
    await open.loaded;
    await two.tree.deletePage(page);
    await two.tree.purgePage(page);
    // The other device has not removed the files yet (say, it was offline), and this one is still typing.
    typeParagraph(open, 'iki');
    await open.flush();
    expect(folder.files.paths(`sayfalar/${page}`)).not.toEqual([]);
    await one.refresh();
    expect(folder.files.paths(`sayfalar/${page}`)).toEqual([]);
    expect(folder.files.paths(`gecmis/${page}`)).toEqual([]);
    expect(one.livePage(page)).toBeUndefined();
    typeParagraph(open, 'üç');
    await open.flush();
    expect(folder.files.paths(`sayfalar/${page}`)).toEqual([]);
  });
});

describe('listeners, problems, flushing', () => {
  it('reports a problem only when its message changes, and each listener comes off by its removal', async () => {
    const backend = await startBackend(new MemoryFolderStorage('d1'));
    const heard: (string | null)[] = [];
    const remove = backend.onProblem((message) => heard.push(message));
    backend.reportProblem(new Error('Disk dolu'));
    backend.reportProblem(new Error('Disk dolu'));
    backend.reportProblem('Başka');
    backend.reportProblem(null);
    backend.reportProblem(null);
    remove();
    backend.reportProblem(new Error('Sonra'));
    expect(heard).toEqual(['Disk dolu', 'Başka', null]);
    const closed = vi.fn();
    backend.onLockClosed(closed)();
    expect(closed).not.toHaveBeenCalled();
  });

  it('flushAll saves every open page and then the tree', async () => {
    const storage = new MemoryFolderStorage('d1');
    const backend = await startBackend(storage);
    const [page] = backend.tree.tree().pages;
    const open = backend.open(page.id);
    await open.loaded;
    // Times are kept to the millisecond: the edit must come in a later one than the page's creation.
    await new Promise((resolve) => setTimeout(resolve, 2));
    typeParagraph(open, 'kaydedilmedi');
    backend.tree.doc.transact(() => backend.tree.maps.seeds.clear());
    const pageFile = `sayfalar/${page.id}/d1.yjs`;
    const before = [storage.files.get(pageFile)!.mtime, storage.files.get('agac/d1.yjs')!.mtime];
    await backend.flushAll();
    expect(storage.files.get(pageFile)!.mtime).toBeGreaterThan(before[0]);
    expect(storage.files.get('agac/d1.yjs')!.mtime).toBeGreaterThan(before[1]);
    expect([open.state, backend.tree.file.dirty]).toEqual(['saved', false]);
    expect(await textOf(backend, page.id)).toContain('kaydedilmedi');
    expect(backend.tree.page(page.id)?.contentUpdatedAt).not.toBe(page.contentUpdatedAt);
    await open.release();
  });

  it('drops an untouched welcome notebook once other notes arrived, with its page files', async () => {
    const folder = new SharedFolder();
    const joined = await startBackend(folder.device('d2'));
    const mine = await startBackend(folder.device('d1'), {});
    expect(await mine.dropPristineSeed()).toBe(false);
    // This device's own welcome notebook, made while it was alone in another folder and synced in.
    const empty = new MemoryFolderStorage('d3');
    const lone = await startBackend(empty);
    for (const path of empty.paths('agac').concat(empty.paths('sayfalar'))) folder.files.put(path, empty.files.get(path)!.bytes);
    const heard = vi.fn();
    const third = await startBackend(folder.device('d3'));
    third.onTreeChange(heard);
    const welcome = lone.tree.tree().pages[0].id;
    expect(third.tree.tree().notebooks).toHaveLength(2);
    expect(await third.dropPristineSeed()).toBe(true);
    expect(heard).toHaveBeenCalledTimes(1);
    expect(folder.files.paths(`sayfalar/${welcome}`)).toEqual([]);
    expect(third.tree.tree().notebooks.map((notebook) => notebook.id)).toEqual(joined.tree.tree().notebooks.map((notebook) => notebook.id));
  });

  it('summarises sticky notes into the board and the trash excerpt', async () => {
    const backend = await startBackend(new MemoryFolderStorage('d1'));
    const [welcome] = backend.tree.tree().pages;
    await addSticky(backend, welcome.id, 's1', 'Unutma');
    await backend.withPage(welcome.id, (page) => page.touchContent(true));
    const board = (await backend.handle('GET', '/api/board')) as { pages: { id: string; stickies: { text: string }[] }[] };
    expect(board.pages.map((page) => [page.id, page.stickies.map((sticky) => sticky.text)])).toEqual([[welcome.id, ['Unutma']]]);
    await backend.handle('DELETE', `/api/pages/${welcome.id}`);
    const trash = (await backend.handle('GET', '/api/trash')) as { pages: { id: string; excerpt: string }[] };
    expect(trash.pages[0].excerpt).toBe((await textOf(backend, welcome.id)).slice(0, 140));
    expect(trash.pages[0].excerpt).toHaveLength(140);
  });
});

describe('pages of locked sections while no key is held', () => {
  it('opens a page with a sealed file read-only, and never writes a page of a locked section unsealed', async () => {
    const storage = new MemoryFolderStorage('d1');
    const backend = await startBackend(storage);
    const section = backend.tree.tree().sections[1].id;
    const sealedPage = (await backend.tree.createPage({ sectionId: section, title: 'Mühürlü' })).id;
    const plainPage = (await backend.tree.createPage({ sectionId: section, title: 'Düz' })).id;
    await writeParagraph(backend, plainPage, 'önce yazıldı');
    storage.put(`sayfalar/${sealedPage}/d2.yjs`, sealFrame(LOCK, encodeFrame({ cihaz: 'd2', zaman: 1 }, Y.encodeStateAsUpdate(new Y.Doc()))));
    backend.tree.doc.transact(() => (backend.tree.maps.sections.get(section) as Y.Map<unknown>).set('lockId', LOCK));
    const readOnly = backend.open(sealedPage);
    await readOnly.loaded;
    expect(readOnly.blockedReason).toBe('Bu sayfa kilitli bir bölümde; önce bölümün kilidini aç.');
    expect(await rejection(backend.withPage(sealedPage, async () => undefined))).toEqual([423, 'kilitli', 'Bu sayfa kilitli bir bölümde; önce bölümün kilidini aç.']);
    const page = backend.open(plainPage);
    await page.loaded;
    const before = storage.files.get(`sayfalar/${plainPage}/d1.yjs`)!.bytes;
    typeParagraph(page, 'gizli kalmalı');
    await page.flush();
    expect(page.state).toBe('error');
    expect(storage.files.get(`sayfalar/${plainPage}/d1.yjs`)!.bytes).toEqual(before);
    page.discard();
  });
});

describe('bad files in the notes folder', () => {
  it('starts, shows the tree and opens every page while device files cannot be read, are empty, cut off or hold a cut-off update', async () => {
    const storage = new MemoryFolderStorage('d1');
    const first = await startBackend(storage);
    const [welcome] = first.tree.tree().pages;
    await writeParagraph(first, welcome.id, 'kendi satırım');
    // An update with a delete set, so that a cut-off copy of it fails only after its paragraphs.
    const leaking = new Y.Doc();
    const paragraph = new Y.XmlElement('paragraph');
    paragraph.insert(0, [new Y.XmlText('sızan paragraf')]);
    leaking.getXmlFragment('default').insert(0, [new Y.XmlElement('paragraph'), paragraph]);
    leaking.getXmlFragment('default').delete(0, 1);
    const update = Y.encodeStateAsUpdate(leaking);
    const goodFrame = storage.files.get('agac/d1.yjs')!.bytes;
    const bad: [string, Uint8Array][] = [
      ['boru', Uint8Array.of(1)],
      ['bos', new Uint8Array(0)],
      ['kesikcerceve', goodFrame.subarray(0, goodFrame.length - 5)],
      ['kesikyjs', encodeFrame({ cihaz: 'kesikyjs', zaman: 1 }, update.subarray(0, update.length - 1))],
    ];
    for (const [device, bytes] of bad) {
      storage.put(`agac/${device}.yjs`, bytes);
      storage.put(`sayfalar/${welcome.id}/${device}.yjs`, bytes);
    }
    storage.readFailures.set('agac/boru.yjs', 'Dosya okunamadı: Permission denied (os error 13)');
    storage.readFailures.set(`sayfalar/${welcome.id}/boru.yjs`, 'Dosya okunamadı: Permission denied (os error 13)');
    storage.readFailures.set('kavrak.json', 'Dosya okunamadı: Is a directory (os error 21)');
    const writes = storage.calls.write;

    const second = await startBackend(storage);
    expect(second.tree.tree().pages.map((page) => page.title)).toEqual(['Hoş geldin']);
    expect(storage.calls.write).toBe(writes);
    const page = second.open(welcome.id);
    await page.loaded;
    expect(page.blockedReason).toBeNull();
    const text = await textOf(second, welcome.id);
    expect(text).toContain('kendi satırım');
    expect(text).not.toContain('sızan');
    expect([...page.file.unreadable.keys()].map((path) => path.split('/')[2]).sort()).toEqual(bad.map(([device]) => `${device}.yjs`).sort());
    typeParagraph(page, 'sonra');
    await page.flush();
    const saved = new Y.Doc();
    Y.applyUpdate(saved, decodeFrame(storage.files.get(`sayfalar/${welcome.id}/d1.yjs`)!.bytes)!.data);
    expect(saved.getXmlFragment('default').toString()).not.toContain('sızan');
    await page.release();
  });

  it('fails a flush, after saving the rest, while a page holds edits its blocked save could not write', async () => {
    const storage = new MemoryFolderStorage('d1');
    const backend = await startBackend(storage);
    const [welcome] = backend.tree.tree().pages;
    const page = backend.open(welcome.id);
    await page.loaded;
    typeParagraph(page, 'bekleyen');
    storage.put(`sayfalar/${welcome.id}/d2.yjs`, sealFrame(LOCK, encodeFrame({ cihaz: 'd2', zaman: 1 }, Y.encodeStateAsUpdate(new Y.Doc()))));
    await backend.refresh();
    expect(page.blockedReason).not.toBeNull();
    backend.tree.doc.transact(() => backend.tree.maps.seeds.clear());
    const treeBefore = storage.files.get('agac/d1.yjs')!.bytes;
    expect(await rejection(backend.flushAll())).toEqual([409, 'kaydedilmedi', 'Kaydedilemeyen değişiklikler var (1 sayfa).']);
    expect(storage.files.get('agac/d1.yjs')!.bytes).not.toEqual(treeBefore);
    storage.files.delete(`sayfalar/${welcome.id}/d2.yjs`);
    await backend.refresh();
    await backend.flushAll();
    expect(await textOf(backend, welcome.id)).toContain('bekleyen');
    page.discard();
  });

  it('holds the tree’s saves while its own file does not read, says why, and saves everything once it reads', async () => {
    const storage = new MemoryFolderStorage('d1');
    await (await startBackend(storage)).tree.createNotebook({ name: 'Eski' });
    const failure = 'Dosya okunamadı: Input/output error (os error 5)';
    storage.readFailures.set('agac/d1.yjs', failure);
    const onDisk = storage.files.get('agac/d1.yjs')!.bytes;
    const backend = new LocalBackend(storage, { pollMs: 0, lockIterations: TEST_LOCK_ITERATIONS }, (records) => new Keyring(records));
    const problems: (string | null)[] = [];
    backend.onProblem((problem) => problems.push(problem));
    await backend.ready;

    const reason = `Defter listesinin bu cihazdaki dosyası okunamadığı için değişiklikler kaydedilmiyor: ${failure}`;
    expect(problems).toEqual([reason]);
    expect(backend.tree.tree().notebooks).toEqual([]);
    await backend.tree.createNotebook({ name: 'Yeni' });
    await backend.refresh();
    await backend.flushAll();
    expect(storage.files.get('agac/d1.yjs')!.bytes).toBe(onDisk);

    storage.readFailures.clear();
    await backend.refresh();
    await vi.waitFor(() => expect(storage.files.get('agac/d1.yjs')!.bytes).not.toBe(onDisk));
    const saved = new NotesTree(new DeviceFileDoc({ storage, dir: 'agac', device: 'd2' }));
    await saved.file.load();
    expect(saved.tree().notebooks.map((notebook) => notebook.name).sort()).toEqual(['Defterim', 'Eski', 'Yeni']);
    expect(problems).toEqual([reason, null]);
  });
});

describe('the tree document', () => {
  it('is stored as a plain frame that another device’s tree merges', async () => {
    const storage = new MemoryFolderStorage('d1');
    await startBackend(storage);
    const other = new NotesTree(new DeviceFileDoc({ storage, dir: 'agac', device: 'd2' }));
    await other.file.load();
    expect(other.tree().notebooks.map((notebook) => notebook.name)).toEqual(['Defterim']);
  });
});
