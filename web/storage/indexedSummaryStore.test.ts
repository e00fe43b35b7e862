import 'fake-indexeddb/auto';
import { IDBDatabase as FakeDatabase, IDBFactory } from 'fake-indexeddb';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { foldForSearch } from './foldForSearch';
import { BUCKET_PAGES, openSummaryStore, SUMMARY_DATABASE, SUMMARY_SCHEMA } from './indexedSummaryStore';
import { encodeBucket } from './summaryBuckets';
import type { StoredSummary } from './SummaryStore';

const FOLDER = '/home/ali/Belgeler/Velinto';
const A = 'aaaaaaaa-2222-4333-8444-555555555555';
const B = 'bbbbbbbb-2222-4333-8444-555555555555';

/** A summary as pages make them: the search text folded from the text and the sticky texts. */
function kept(text: string, stickyTexts = ['not'], images: string[] = []): StoredSummary {
  const stickies = stickyTexts.map((sticky, i) => ({ id: `s${i}`, kind: i % 2 === 0 ? ('note' as const) : ('text' as const), color: 'pink', text: sticky, pinned: i === 1 }));
  return {
    files: [
      { path: `sayfalar/${A}/d1.yjs`, size: 10, mtime: 1700000000000 },
      { path: `sayfalar/${A}/d2.yjs`, size: 7, mtime: 1700000000001.5 },
    ],
    summary: { text, bodySearch: foldForSearch([text, ...stickyTexts].join('\n')), stickies, stickyCount: stickies.filter((one) => one.kind === 'note').length, images },
  };
}

const idOf = (i: number) => `${i.toString(16).padStart(8, '0')}-2222-4333-8444-555555555555`;

/** How many values the database holds. */
async function storedValues(): Promise<number> {
  const db = await rawOpen(SUMMARY_SCHEMA);
  const count = await new Promise<number>((resolve) => {
    const request = db.transaction('ozetler').objectStore('ozetler').count();
    request.onsuccess = () => resolve(request.result);
  });
  db.close();
  return count;
}

let factory: IDBFactory;

beforeEach(() => {
  factory = new IDBFactory();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

/** Opens the database as some other program (or an older or newer one) would, and runs `change` in its upgrade. */
function rawOpen(version: number, change: (db: IDBDatabase) => void = () => undefined): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = factory.open(SUMMARY_DATABASE, version);
    request.onupgradeneeded = () => change(request.result);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

async function rawPut(key: IDBValidKey, value: unknown): Promise<void> {
  const db = await rawOpen(SUMMARY_SCHEMA);
  await new Promise<void>((resolve, reject) => {
    const transaction = db.transaction('ozetler', 'readwrite');
    transaction.objectStore('ozetler').put(value, key);
    transaction.oncomplete = () => resolve();
    transaction.onerror = () => reject(transaction.error);
  });
  db.close();
}

describe('the summaries kept in IndexedDB', () => {
  it('answers what was put, per notes folder, and forgets what was removed', async () => {
    const first = (await openSummaryStore(factory, FOLDER))!;
    expect(first.stored.size).toBe(0);
    await first.store.put(new Map([[A, kept('Birinci')], [B, kept('İkinci')]]));
    await (await openSummaryStore(factory, '/başka/klasör'))!.store.put(new Map([[A, kept('Başka klasör')]]));
    await first.store.remove([B]);

    const again = (await openSummaryStore(factory, FOLDER))!;
    expect(again.stored).toEqual(new Map([[A, kept('Birinci')]]));
    expect((await openSummaryStore(factory, '/başka/klasör'))!.stored.get(A)?.summary.text).toBe('Başka klasör');
  });

  it('keeps many pages in few values, whole summaries with stickies, images and any text, and reuses room a removal left', async () => {
    const many = new Map(Array.from({ length: 1234 }, (_, i) => [idOf(i), kept(`Sayfa ${i} ΟΔΟΣ İ\u0307`, i % 3 === 0 ? [] : ['Çok\nsatırlı', ''], [`im${i}`])]));
    const opened = (await openSummaryStore(factory, FOLDER))!;
    await opened.store.put(many);
    expect(await storedValues()).toBe(Math.ceil(many.size / BUCKET_PAGES));
    expect((await openSummaryStore(factory, FOLDER))!.stored).toEqual(many);

    // The room made in the first bucket is what the next new pages fill.
    const again = (await openSummaryStore(factory, FOLDER))!;
    await again.store.remove([idOf(0), idOf(1)]);
    await again.store.put(new Map([[idOf(5000), kept('Yeni')], [idOf(5001), kept('Yeni 2')], [idOf(5002), kept('Yeni 3')]]));
    expect(await storedValues()).toBe(Math.ceil((many.size + 1) / BUCKET_PAGES));
    const stored = (await openSummaryStore(factory, FOLDER))!.stored;
    expect(stored.size).toBe(many.size + 1);
    expect(stored.has(idOf(0))).toBe(false);
    expect(stored.get(idOf(5002))).toEqual(kept('Yeni 3'));
  });

  it('leaves no copy of a page that two values held behind once it is removed', async () => {
    await (await openSummaryStore(factory, FOLDER))!.store.put(new Map([[A, kept('Birinci')]]));
    await rawPut([FOLDER, 7], encodeBucket(new Map([[A, kept('Eski kopya')], [B, kept('İkinci')]])));
    const opened = (await openSummaryStore(factory, FOLDER))!;
    expect(opened.stored.get(A)?.summary.text).toBe('Birinci');
    await opened.store.remove([A]);
    expect([...(await openSummaryStore(factory, FOLDER))!.stored.keys()]).toEqual([B]);
  });

  it('writes again, with its next write, what a failed write left on disk', async () => {
    const full = new Map(Array.from({ length: BUCKET_PAGES + 1 }, (_, i) => [idOf(i), kept(`Sayfa ${i}`)]));
    const opened = (await openSummaryStore(factory, FOLDER))!;
    await opened.store.put(full);
    const failing = vi.spyOn(FakeDatabase.prototype, 'transaction').mockImplementationOnce(() => {
      throw new Error('Disk dolu');
    });
    await expect(opened.store.remove([idOf(0)])).rejects.toThrow('Disk dolu');
    failing.mockRestore();
    // Only the last page's bucket changes now; the first one goes with it.
    await opened.store.remove([idOf(BUCKET_PAGES)]);
    const stored = (await openSummaryStore(factory, FOLDER))!.stored;
    expect(stored.has(idOf(0))).toBe(false);
    expect(stored.size).toBe(BUCKET_PAGES - 1);
  });

  const bucket = () => encodeBucket(new Map([[B, kept('Bozulacak', ['bir', 'iki'])]]));
  const meta = () => JSON.parse(bucket().meta) as unknown[][];
  it.each([
    ['not an object', 'metin'],
    ['no page ids', { ...bucket(), pages: undefined }],
    ['summaries that are not JSON', { ...bucket(), meta: '[[' }],
    ['more page ids than summaries', { ...bucket(), pages: [B, A] }],
    ['a file without a size', { ...bucket(), meta: JSON.stringify([[[['sayfalar/x/d1.yjs', null, 1]], ...meta()[0].slice(1)]]) }],
    ['a sticky of an unknown kind', { ...bucket(), meta: JSON.stringify([[meta()[0][0], [{ id: 's', kind: 'kutu', color: 'pink', text: 'bir', pinned: false }], ...meta()[0].slice(2)]]) }],
    ['images that are not texts', { ...bucket(), meta: JSON.stringify([[...meta()[0].slice(0, 2), [7], ...meta()[0].slice(3)]]) }],
    ['texts shorter than their lengths', { ...bucket(), bodies: bucket().bodies.slice(1) }],
    ['texts longer than their lengths', { ...bucket(), bodies: `${bucket().bodies}!` }],
    ['sticky texts that do not add up to the body', { ...bucket(), meta: JSON.stringify([[...meta()[0].slice(0, 3), 5, meta()[0][4]]]) }],
  ])('drops a value of the wrong shape (%s) and keeps the rest', async (_name, value) => {
    const opened = (await openSummaryStore(factory, FOLDER))!;
    await opened.store.put(new Map([[A, kept('Sağlam')]]));
    await rawPut([FOLDER, 1], value);

    expect([...(await openSummaryStore(factory, FOLDER))!.stored.keys()]).toEqual([A]);
    // Dropped for good, not just skipped.
    expect(await storedValues()).toBe(1);
  });

  it.each([
    ['written by a newer program', () => rawOpen(SUMMARY_SCHEMA + 1, (db) => db.createObjectStore('ozetler'))],
    ['of this version but without the summaries', () => rawOpen(SUMMARY_SCHEMA, (db) => db.createObjectStore('baska'))],
  ])('drops a database %s and starts an empty one that works', async (_name, make) => {
    (await make()).close();
    const opened = await openSummaryStore(factory, FOLDER);
    expect(opened?.stored.size).toBe(0);
    await opened!.store.put(new Map([[A, kept('Yeni')]]));
    expect((await openSummaryStore(factory, FOLDER))!.stored.get(A)?.summary.text).toBe('Yeni');
  });

  it('answers null when no database can be had at all', async () => {
    const broken = {
      open: () => {
        throw new Error('IndexedDB kapalı');
      },
      deleteDatabase: () => {
        throw new Error('IndexedDB kapalı');
      },
    } as unknown as IDBFactory;
    expect(await openSummaryStore(broken, FOLDER)).toBeNull();
  });
});
