import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { openSummaryStore, SUMMARY_DATABASE, SUMMARY_SCHEMA } from './indexedSummaryStore';
import type { StoredSummary } from './SummaryStore';

const FOLDER = '/home/ali/Belgeler/Velinto';
const A = 'aaaaaaaa-2222-4333-8444-555555555555';
const B = 'bbbbbbbb-2222-4333-8444-555555555555';

function kept(text: string): StoredSummary {
  return {
    files: [{ path: `sayfalar/${A}/d1.yjs`, size: 10, mtime: 1700000000000 }],
    summary: { text, bodySearch: text.toLowerCase(), stickies: [{ id: 's', kind: 'note', color: 'pink', text: 'not', pinned: false }], stickyCount: 1, images: [] },
  };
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

  it('takes back many records, read in chunks, each under its own page', async () => {
    const many = new Map(Array.from({ length: 1234 }, (_, i) => [`${i.toString(16).padStart(8, '0')}-2222-4333-8444-555555555555`, kept(`Sayfa ${i}`)]));
    await (await openSummaryStore(factory, FOLDER))!.store.put(many);
    const stored = (await openSummaryStore(factory, FOLDER))!.stored;
    expect(stored.size).toBe(many.size);
    for (const [id, summary] of many) expect(stored.get(id)?.summary.text).toBe(summary.summary.text);
  });

  it.each([
    ['not an object', 'metin'],
    ['no files', { summary: kept('x').summary }],
    ['a file without a size', { ...kept('x'), files: [{ path: 'sayfalar/x/d1.yjs', mtime: 1 }] }],
    ['a search text shorter than the text', { ...kept('x'), summary: { ...kept('uzun metin').summary, bodySearch: 'kısa' } }],
    ['a sticky of an unknown kind', { ...kept('x'), summary: { ...kept('x').summary, stickies: [{ id: 's', kind: 'kutu', color: 'pink', text: '', pinned: false }] } }],
    ['images that are not texts', { ...kept('x'), summary: { ...kept('x').summary, images: [7] } }],
  ])('drops a record of the wrong shape (%s) and keeps the rest', async (_name, value) => {
    const opened = (await openSummaryStore(factory, FOLDER))!;
    await opened.store.put(new Map([[A, kept('Sağlam')]]));
    await rawPut([FOLDER, B], value);

    expect([...(await openSummaryStore(factory, FOLDER))!.stored.keys()]).toEqual([A]);
    // Dropped for good, not just skipped.
    const db = await rawOpen(SUMMARY_SCHEMA);
    const count = await new Promise<number>((resolve) => {
      const request = db.transaction('ozetler').objectStore('ozetler').count();
      request.onsuccess = () => resolve(request.result);
    });
    db.close();
    expect(count).toBe(1);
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
