// The summaries kept across restarts, through the whole notes service: what they answer must
// always be what the files say now, and nothing of a locked section may be kept in the clear.
import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { openSummaryStore, SUMMARY_DATABASE, SUMMARY_SCHEMA } from './indexedSummaryStore';
import { Keyring } from './Keyring';
import { LocalBackend } from './LocalBackend';
import { postPage, TEST_LOCK_ITERATIONS, writeParagraph } from './testing/backendHelpers';
import { MemoryFolderStorage } from './testing/MemoryFolderStorage';
import { paragraphPageFile } from './testing/pageFiles';
import { decodeBucket } from './summaryBuckets';

const PASSWORD = 'gizli şifre';
const SECRET = 'kasadaki anahtar kelimesi';

let factory: IDBFactory;
let storage: MemoryFolderStorage;
const running: LocalBackend[] = [];

/** Starts the service on the folder with summaries kept in the test's database; waits until they are built. */
async function start(): Promise<LocalBackend> {
  const backend = new LocalBackend(storage, { pollMs: 0, lockIterations: TEST_LOCK_ITERATIONS }, (records) => new Keyring(records), (folder) =>
    openSummaryStore(factory, folder),
  );
  running.push(backend);
  await backend.ready;
  await backend.indexed;
  return backend;
}

/** Ends a run: what waits for the store is written first, as it would be during the idle time before a quit. */
async function quit(backend: LocalBackend): Promise<void> {
  await backend.flushAll();
  await backend.index.writeStore();
  backend.stop();
}

/** Every value the database holds, as stored. */
async function keptValues(): Promise<unknown[]> {
  const db = await new Promise<IDBDatabase>((resolve, reject) => {
    const request = factory.open(SUMMARY_DATABASE, SUMMARY_SCHEMA);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  try {
    return await new Promise<unknown[]>((resolve, reject) => {
      const request = db.transaction('ozetler').objectStore('ozetler').getAll();
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  } finally {
    db.close();
  }
}

/** Every stored value as JSON text: what rests on disk, whatever its shape. */
const keptTexts = async () => (await keptValues()).map((value) => JSON.stringify(value));

/** Every kept page's summary as JSON text. */
async function keptRecords(): Promise<string[]> {
  return (await keptValues()).flatMap((value) => [...(decodeBucket(value) ?? new Map()).values()].map((record) => JSON.stringify(record)));
}

/** A page file as another device writes it, holding one paragraph. */
const otherDeviceFile = (text: string) => paragraphPageFile(text, 'd2');

async function found(backend: LocalBackend, query: string): Promise<string[]> {
  return (await backend.search(query)).results.map((result) => result.id).sort();
}

const ask = (backend: LocalBackend, method: string, path: string, body?: unknown) => backend.handle(method, path, body) as Promise<Record<string, unknown>>;

let pages: { elma: string; armut: string; kiraz: string };
let sectionId: string;

beforeEach(async () => {
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  factory = new IDBFactory();
  storage = new MemoryFolderStorage('d1');
  const first = await start();
  sectionId = first.tree.tree().sections.find((section) => section.name === 'Genel')!.id;
  const page = async (text: string) => {
    const id = (await postPage(first, { sectionId, title: `Sayfa ${text}` })).id;
    await writeParagraph(first, id, `${text} ağacı`);
    return id;
  };
  pages = { elma: await page('elma'), armut: await page('armut'), kiraz: await page('kiraz') };
  expect(await found(first, 'ağacı')).toEqual(Object.values(pages).sort());
  await quit(first);
});

afterEach(() => {
  for (const backend of running.splice(0)) backend.stop();
  vi.restoreAllMocks();
});

describe('kept summaries', () => {
  it('answer the first search after a restart without reading a page file', async () => {
    expect((await keptRecords()).length).toBeGreaterThanOrEqual(3);
    const read = storage.read.bind(storage);
    const pagesRead: string[] = [];
    storage.read = (path) => {
      if (path.startsWith('sayfalar/')) pagesRead.push(path);
      return read(path);
    };
    const again = await start();
    expect(await found(again, 'ağacı')).toEqual(Object.values(pages).sort());
    expect(pagesRead).toEqual([]);
  });

  it('are not written back after a restart that changed none of them', async () => {
    const puts: string[][] = [];
    const backend = new LocalBackend(storage, { pollMs: 0 }, (records) => new Keyring(records), async (folder) => {
      const opened = await openSummaryStore(factory, folder);
      const put = opened!.store.put.bind(opened!.store);
      opened!.store.put = (entries) => {
        puts.push([...entries.keys()]);
        return put(entries);
      };
      return opened;
    });
    running.push(backend);
    await backend.ready;
    await backend.indexed;
    await backend.index.writeStore();
    expect(await found(backend, 'ağacı')).toEqual(Object.values(pages).sort());
    expect(puts).toEqual([]);
  });

  it('are built for pages never summarised before, once the service has started and before anyone searches', async () => {
    const written = 'sayfalar/0f8fad5b-d9cb-469f-a165-70867728950e/d2.yjs';
    const backend = await start();
    const id = (await postPage(backend, { sectionId, title: 'Başka cihazdan' })).id;
    await storage.write(written.replace('0f8fad5b-d9cb-469f-a165-70867728950e', id), otherDeviceFile('yeni gelen metin'));
    await quit(backend);

    const again = await start();
    await again.index.writeStore();
    expect((await keptRecords()).some((record) => record.includes('yeni gelen metin'))).toBe(true);
    const reads = storage.calls.read;
    expect(await found(again, 'gelen metin')).toEqual([id]);
    expect(storage.calls.read).toBe(reads);
  });

  it('are not kept for a page with a file that did not read, which is read again after a restart', async () => {
    factory = new IDBFactory();
    const failing = `sayfalar/${pages.armut}/d1.yjs`;
    storage.readFailures.set(failing, 'Dosya okunamadı: Permission denied (os error 13)');
    const backend = await start();
    await quit(backend);
    const records = await keptTexts();
    expect(records.some((record) => record.includes('elma ağacı')) && records.some((record) => record.includes('kiraz ağacı'))).toBe(true);
    expect(records.some((record) => record.includes(pages.armut))).toBe(false);

    storage.readFailures.delete(failing);
    expect(await found(await start(), 'armut ağacı')).toEqual([pages.armut]);
  });

  const page = (name: keyof typeof pages) => `sayfalar/${pages[name]}`;
  it.each([
    { name: 'changed', change: () => storage.write(`${page('kiraz')}/d1.yjs`, otherDeviceFile('vişne ağacı')), query: 'vişne', gone: 'kiraz ağacı', expected: ['kiraz'] },
    { name: 'added', change: () => storage.write(`${page('elma')}/d2.yjs`, otherDeviceFile('muz')), query: 'muz', gone: null, expected: ['elma'] },
    { name: 'deleted', change: () => storage.remove(`${page('armut')}/d1.yjs`), query: 'armut ağacı', gone: 'armut ağacı', expected: [] },
  ] as const)('never answer a stale summary once a page file was $name: in the same run or after a restart', async ({ change, query, gone, expected }) => {
    const sameRun = await start();
    expect(await found(sameRun, 'ağacı')).toEqual(Object.values(pages).sort());
    await change();
    expect(await found(sameRun, query)).toEqual(expected.map((name) => pages[name]).sort());
    if (gone) expect(await found(sameRun, gone)).toEqual([]);
    // Stop before the change was summarised and kept: the next run finds the old record.
    sameRun.stop();

    const restarted = await start();
    expect(await found(restarted, query)).toEqual(expected.map((name) => pages[name]).sort());
    if (gone) expect(await found(restarted, gone)).toEqual([]);
  });

  it.each([
    ['is missing', async () => void (factory = new IDBFactory())],
    [
      'holds values of the wrong shape',
      () =>
        new Promise<void>((resolve, reject) => {
          const request = factory.open(SUMMARY_DATABASE, SUMMARY_SCHEMA);
          request.onsuccess = () => {
            const db = request.result;
            const transaction = db.transaction('ozetler', 'readwrite');
            const store = transaction.objectStore('ozetler');
            const keys = store.getAllKeys();
            keys.onsuccess = () => {
              for (const key of keys.result) store.put({ pages: ['bozuk'], meta: '[]', bodies: '' }, key);
            };
            transaction.oncomplete = () => {
              db.close();
              resolve();
            };
            transaction.onerror = () => reject(transaction.error);
          };
          request.onerror = () => reject(request.error);
        }),
    ],
    [
      'was written by a newer program',
      () =>
        new Promise<void>((resolve, reject) => {
          const request = factory.open(SUMMARY_DATABASE, SUMMARY_SCHEMA + 5);
          request.onupgradeneeded = () => request.result.createObjectStore('neue');
          request.onsuccess = () => {
            request.result.close();
            resolve();
          };
          request.onerror = () => reject(request.error);
        }),
    ],
  ])('are built again when the database %s', async (_name, damage) => {
    await damage();
    const again = await start();
    expect(await found(again, 'ağacı')).toEqual(Object.values(pages).sort());
    await again.index.writeStore();
    const records = await keptRecords();
    for (const text of ['elma', 'armut', 'kiraz']) expect(records.some((record) => record.includes(`${text} ağacı`))).toBe(true);
  });
});

describe('kept summaries and locks', () => {
  it('never keep a page of a locked section in plain text: not when the lock is set, not after a restart, not while it is open', async () => {
    const backend = await start();
    const secret = (await postPage(backend, { sectionId, title: 'Sır' })).id;
    await writeParagraph(backend, secret, SECRET);
    expect(await found(backend, 'anahtar')).toEqual([secret]);
    await backend.index.writeStore();
    const plainRecord = (await keptRecords()).find((record) => record.includes(SECRET));
    expect(plainRecord).toBeDefined();

    await ask(backend, 'POST', `/api/sections/${sectionId}/lock`, { password: PASSWORD });
    await ask(backend, 'POST', `/api/sections/${sectionId}/lock`, { confirm: true });
    await backend.settler.run(true);
    expect(await found(backend, 'anahtar')).toEqual([secret]);
    await quit(backend);
    expect((await keptTexts()).filter((record) => record.includes(SECRET))).toEqual([]);
    // Nor anything else of the section: its other pages are now locked too.
    expect((await keptTexts()).filter((record) => record.includes('ağacı'))).toEqual([]);

    // A record made before the lock came (another device set it while this one was off) goes at start.
    const opened = (await openSummaryStore(factory, '/notlar'))!;
    await opened.store.put(new Map([[secret, JSON.parse(plainRecord!)]]));
    const closed = await start();
    expect(await found(closed, 'anahtar')).toEqual([]);
    await closed.index.writeStore();
    expect((await keptTexts()).filter((record) => record.includes(SECRET))).toEqual([]);

    await ask(closed, 'POST', `/api/sections/${sectionId}/unlock`, { password: PASSWORD });
    expect(await found(closed, 'anahtar')).toEqual([secret]);
    await quit(closed);
    expect((await keptTexts()).filter((record) => record.includes(SECRET) || record.includes('ağacı'))).toEqual([]);
  });
});
