import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as Y from 'yjs';
import { decodeFrame, encodeFrame, frameLock } from './frame';
import { pageText } from './PageSummary';
import { TestNotes } from './testing/TestNotes';

const PAGE = '11111111-2222-4333-8444-555555555555';
const LOCK = '0f8fad5b-d9cb-469f-a165-70867728950e';
const NOW = Date.UTC(2024, 5, 10, 9, 0, 0);
const DIR = `gecmis/${PAGE}`;

let notes: TestNotes;

function pageDoc(...paragraphs: string[]): Y.Doc {
  const doc = new Y.Doc();
  const content = doc.getXmlFragment('default');
  for (const text of paragraphs) {
    const paragraph = new Y.XmlElement('paragraph');
    paragraph.insert(0, [new Y.XmlText(text)]);
    content.insert(content.length, [paragraph]);
  }
  return doc;
}

function putSnapshot(time: number, device = 'd2', meta: Record<string, unknown> = { title: `t${time}`, excerpt: '', createdAt: new Date(time).toISOString() }) {
  notes.storage.put(`${DIR}/${time}-${device}.yjs`, encodeFrame(meta, Y.encodeStateAsUpdate(pageDoc(`at ${time}`))));
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
  notes = new TestNotes();
  notes.addPage(PAGE, { title: 'Sayfa' });
});

afterEach(() => {
  vi.useRealTimers();
});

describe('snapshots', () => {
  it('names two snapshots of the same millisecond with times 1 apart', async () => {
    const doc = pageDoc('a');
    expect(await notes.history.snapshot(PAGE, doc, 'Sayfa', true)).toBe(true);
    expect(await notes.history.snapshot(PAGE, doc, 'Sayfa', true)).toBe(true);
    expect(notes.storage.paths(DIR)).toEqual([`${DIR}/${NOW}-d1.yjs`, `${DIR}/${NOW + 1}-d1.yjs`]);
  });

  it('writes the header and whole state: title, collapsed 200-character excerpt, createdAt of the name', async () => {
    const long = 'kelime '.repeat(60);
    const doc = pageDoc('Birinci   satır', `  ${long}`);
    doc.getMap('stickies').set('s', { text: 'post-it' });
    await notes.history.snapshot(PAGE, doc, 'Başlık', true);
    const frame = decodeFrame(notes.storage.files.get(`${DIR}/${NOW}-d1.yjs`)!.bytes)!;
    expect(Object.keys(frame.meta)).toEqual(['title', 'excerpt', 'createdAt']);
    expect(frame.meta.title).toBe('Başlık');
    expect(frame.meta.excerpt).toBe(`Birinci satır ${long}`.slice(0, 200));
    expect(frame.meta.createdAt).toBe('2024-06-10T09:00:00.000Z');
    const copy = new Y.Doc();
    Y.applyUpdate(copy, frame.data);
    expect(pageText(copy)).toBe(pageText(doc));
    expect(copy.getMap('stickies').get('s')).toEqual({ text: 'post-it' });
  });

  it('takes an automatic snapshot only 10 minutes after the newest one in the folder', async () => {
    putSnapshot(NOW - 599_999);
    const doc = pageDoc('a');
    expect(await notes.history.snapshot(PAGE, doc, 'Sayfa')).toBe(false);
    vi.setSystemTime(NOW + 1);
    expect(await notes.history.snapshot(PAGE, doc, 'Sayfa')).toBe(true);
    expect(await notes.history.snapshot(PAGE, doc, 'Sayfa')).toBe(false);
    vi.setSystemTime(NOW + 1 + 600_000);
    expect(await notes.history.snapshot(PAGE, doc, 'Sayfa')).toBe(true);
    expect(notes.storage.paths(DIR)).toHaveLength(3);
  });

  it('keeps the 60 newest when one more is taken with 61 present', async () => {
    const times = Array.from({ length: 61 }, (_, i) => NOW - 1_000_000 + i * 1000);
    for (const time of times) putSnapshot(time, i(time));
    notes.storage.put(`${DIR}/notes.txt`, Uint8Array.of(1));
    await notes.history.snapshot(PAGE, pageDoc('yeni'), 'Sayfa', true);
    const left = notes.storage.paths(DIR).filter((path) => path.endsWith('.yjs'));
    expect(left).toHaveLength(60);
    expect(left).toContain(`${DIR}/${NOW}-d1.yjs`);
    expect(left).not.toContain(`${DIR}/${times[0]}-${i(times[0])}.yjs`);
    expect(left).not.toContain(`${DIR}/${times[1]}-${i(times[1])}.yjs`);
    expect(notes.storage.files.has(`${DIR}/notes.txt`)).toBe(true);

    function i(time: number) {
      return time % 2000 === 0 ? 'd2' : 'd3';
    }
  });

  it('seals the snapshot of a page whose section has a lock', async () => {
    notes.rows.get(PAGE)!.lock = LOCK;
    await notes.history.snapshot(PAGE, pageDoc('gizli'), 'Sayfa', true);
    expect(frameLock(notes.storage.files.get(`${DIR}/${NOW}-d1.yjs`)!.bytes)).toBe(LOCK);
  });
});

describe('versions', () => {
  it('lists named snapshots newest first, skipping what does not open, with defaults from the name', async () => {
    putSnapshot(NOW - 3000);
    putSnapshot(NOW - 2000, 'd3', { title: 7 }); // no createdAt, title not text
    putSnapshot(NOW - 1000);
    notes.storage.put(`${DIR}/${NOW - 500}-d2.yjs`, Uint8Array.of(1, 2, 3)); // unreadable
    putSnapshot(NOW - 450);
    notes.storage.readFailures.set(`${DIR}/${NOW - 450}-d2.yjs`, 'Dosya okunamadı: Permission denied (os error 13)');
    notes.storage.put(`${DIR}/${NOW - 400}-d2.yjs`, (await notes.lockCodec(LOCK).encode({ title: 'kilitli' }, Uint8Array.of(0))));
    notes.storage.put(`${DIR}/171800000-d2.yjs`, encodeFrame({ title: '9 rakam' }, Uint8Array.of(0)));
    notes.storage.put(`${DIR}/${NOW}-ABCDEFGHIJKLMNOPQ.yjs`, encodeFrame({ title: 'uzun cihaz' }, Uint8Array.of(0)));
    const { versions } = await notes.history.versions(PAGE);
    expect(versions).toEqual([
      { id: `${NOW - 1000}-d2`, createdAt: new Date(NOW - 1000).toISOString(), title: `t${NOW - 1000}`, excerpt: '' },
      { id: `${NOW - 2000}-d3`, createdAt: new Date(NOW - 2000).toISOString(), title: '', excerpt: '' },
      { id: `${NOW - 3000}-d2`, createdAt: new Date(NOW - 3000).toISOString(), title: `t${NOW - 3000}`, excerpt: '' },
    ]);
    notes.openLocks.add(LOCK);
    expect((await notes.history.versions(PAGE)).versions[0].title).toBe('kilitli');
  });

  it('answers at most the 100 newest and reads each header only once', async () => {
    for (let k = 0; k < 105; k++) putSnapshot(NOW - 200_000 + k * 1000);
    const first = await notes.history.versions(PAGE);
    expect(first.versions).toHaveLength(100);
    expect(first.versions[0].id).toBe(`${NOW - 200_000 + 104_000}-d2`);
    expect(first.versions[99].id).toBe(`${NOW - 200_000 + 5000}-d2`);
    const reads = notes.storage.calls.read;
    expect(await notes.history.versions(PAGE)).toEqual(first);
    expect(notes.storage.calls.read).toBe(reads);
  });
});

describe('restoring a version', () => {
  async function currentPage(...paragraphs: string[]) {
    await notes.pages.withPage(PAGE, async (page) => {
      const fresh = pageDoc(...paragraphs);
      Y.applyUpdate(page.doc, Y.encodeStateAsUpdate(fresh));
      page.doc.getMap('stickies').set('yeni', { text: 'şimdiki' });
    });
  }

  it('makes the version current and keeps the replaced content as the newest version', async () => {
    const old = pageDoc('eski birinci', 'eski ikinci');
    old.getMap('stickies').set('eski', { text: 'eski not', color: 'green' });
    notes.storage.put(`${DIR}/${NOW - 3_600_000}-d2.yjs`, encodeFrame({ title: 'Sayfa', excerpt: 'eski', createdAt: new Date(NOW - 3_600_000).toISOString() }, Y.encodeStateAsUpdate(old)));
    await currentPage('şimdiki metin');
    vi.setSystemTime(NOW + 5000);

    expect(await notes.history.restore(PAGE, `${NOW - 3_600_000}-d2`)).toEqual({ ok: true });

    const stored = new Y.Doc();
    Y.applyUpdate(stored, decodeFrame(notes.storage.files.get(`sayfalar/${PAGE}/d1.yjs`)!.bytes)!.data);
    expect(pageText(stored)).toBe('eski birinci\neski ikinci');
    expect(stored.getMap('stickies').toJSON()).toEqual({ eski: { text: 'eski not', color: 'green' } });
    const { versions } = await notes.history.versions(PAGE);
    expect(versions[0].id).toBe(`${NOW + 5000}-d1`);
    expect(versions[0].excerpt).toBe('şimdiki metin');
    // The save that set up the current content took an automatic snapshot too.
    expect(versions.map((version) => version.id)).toEqual([`${NOW + 5000}-d1`, `${NOW}-d1`, `${NOW - 3_600_000}-d2`]);
    expect(notes.pages.get(PAGE)).toBeUndefined();
  });

  it('fails with 404 "Kopya bulunamadı." for a missing, malformed or unreadable version or a page not in the tree', async () => {
    notes.storage.put(`${DIR}/${NOW - 1000}-d2.yjs`, Uint8Array.of(1, 2, 3));
    notes.storage.put(`${DIR}/${NOW - 2000}-d2.yjs`, encodeFrame({}, Uint8Array.of(0xff, 0xff, 0xff)));
    putSnapshot(NOW - 3000);
    const notFound = { status: 404, code: 'bulunamadi', message: 'Kopya bulunamadı.' };
    await expect(notes.history.restore(PAGE, `${NOW}-d2`)).rejects.toMatchObject(notFound);
    await expect(notes.history.restore(PAGE, `${NOW - 1000}-d2`)).rejects.toMatchObject(notFound);
    await expect(notes.history.restore(PAGE, `${NOW - 2000}-d2`)).rejects.toMatchObject(notFound);
    await expect(notes.history.restore(PAGE, `../${NOW - 3000}-d2`)).rejects.toMatchObject(notFound);
    notes.rows.get(PAGE)!.deleted = true;
    await expect(notes.history.restore(PAGE, `${NOW - 3000}-d2`)).rejects.toMatchObject(notFound);
    expect(notes.storage.paths('sayfalar')).toEqual([]);
  });
});
