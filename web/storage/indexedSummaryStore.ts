import { readStoredSummary, type OpenedSummaryStore, type StoredSummary, type SummaryStore } from './SummaryStore';

/** The database of page summaries in the app origin's IndexedDB. */
export const SUMMARY_DATABASE = 'kv.ozetler';
/**
 * Version of what the database holds. A database of another version (older, or written by a
 * newer program) is dropped and built again from the notes folder: it is only a cache.
 */
export const SUMMARY_SCHEMA = 1;
const STORE = 'ozetler';
/** Records read at once when the summaries are taken back. */
const LOAD_CHUNK = 500;

function done<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error('IndexedDB isteği başarısız.'));
  });
}

function finished(transaction: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onerror = () => reject(transaction.error ?? new Error('IndexedDB işlemi başarısız.'));
    transaction.onabort = () => reject(transaction.error ?? new Error('IndexedDB işlemi iptal edildi.'));
  });
}

function open(factory: IDBFactory): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = factory.open(SUMMARY_DATABASE, SUMMARY_SCHEMA);
    request.onupgradeneeded = () => {
      const db = request.result;
      for (const name of [...db.objectStoreNames]) db.deleteObjectStore(name);
      db.createObjectStore(STORE);
    };
    request.onsuccess = () => {
      const db = request.result;
      // Another copy of the program dropping the database must not wait on this one.
      db.onversionchange = () => db.close();
      if (db.objectStoreNames.contains(STORE)) resolve(db);
      else {
        db.close();
        reject(new Error('Özet deposu eksik.'));
      }
    };
    request.onerror = () => reject(request.error ?? new Error('Özet veritabanı açılamadı.'));
    request.onblocked = () => reject(new Error('Özet veritabanı başka bir pencerede açık.'));
  });
}

function drop(factory: IDBFactory): Promise<void> {
  return new Promise((resolve, reject) => {
    const request = factory.deleteDatabase(SUMMARY_DATABASE);
    request.onsuccess = () => resolve();
    request.onerror = () => reject(request.error ?? new Error('Özet veritabanı silinemedi.'));
    request.onblocked = () => reject(new Error('Özet veritabanı başka bir pencerede açık.'));
  });
}

/** Every key of one folder's records: [folder, page id] sorts after [folder] and before [folder, []]. */
const folderRange = (folder: string) => IDBKeyRange.bound([folder], [folder, []]);

class IndexedSummaryStore implements SummaryStore {
  constructor(
    private readonly db: IDBDatabase,
    private readonly folder: string,
  ) {}

  async load(): Promise<Map<string, StoredSummary>> {
    const loaded = new Map<string, StoredSummary>();
    const damaged: IDBValidKey[] = [];
    // In chunks: tens of megabytes in one answer strain the webview's messaging between processes.
    let range = folderRange(this.folder);
    for (;;) {
      const store = this.db.transaction(STORE, 'readonly').objectStore(STORE);
      const [keys, values] = await Promise.all([done(store.getAllKeys(range, LOAD_CHUNK)), done(store.getAll(range, LOAD_CHUNK))]);
      keys.forEach((key, i) => {
        const pageId = Array.isArray(key) ? key[1] : undefined;
        const stored = readStoredSummary(values[i]);
        if (typeof pageId === 'string' && stored) loaded.set(pageId, stored);
        else damaged.push(key);
      });
      if (keys.length < LOAD_CHUNK) break;
      range = IDBKeyRange.bound(keys[keys.length - 1], [this.folder, []], true);
    }
    if (damaged.length > 0) {
      const cleanup = this.db.transaction(STORE, 'readwrite');
      for (const key of damaged) cleanup.objectStore(STORE).delete(key);
      await finished(cleanup);
    }
    return loaded;
  }

  async put(entries: ReadonlyMap<string, StoredSummary>): Promise<void> {
    const transaction = this.db.transaction(STORE, 'readwrite');
    const store = transaction.objectStore(STORE);
    for (const [pageId, stored] of entries) store.put({ files: stored.files, summary: stored.summary }, [this.folder, pageId]);
    await finished(transaction);
  }

  async remove(pageIds: Iterable<string>): Promise<void> {
    const transaction = this.db.transaction(STORE, 'readwrite');
    const store = transaction.objectStore(STORE);
    for (const pageId of pageIds) store.delete([this.folder, pageId]);
    await finished(transaction);
  }
}

async function openAndLoad(factory: IDBFactory, folder: string): Promise<OpenedSummaryStore> {
  const store = new IndexedSummaryStore(await open(factory), folder);
  // A database that opens but does not read back counts as damaged.
  return { store, stored: await store.load() };
}

/**
 * The summaries of the notes folder `folder` kept in the IndexedDB database {@link SUMMARY_DATABASE}
 * of `factory`, with what it holds. A database that cannot be opened or read, or is of another
 * version, is deleted and made anew; answers null (summaries stay in memory only) when even that
 * fails.
 */
export async function openSummaryStore(factory: IDBFactory, folder: string): Promise<OpenedSummaryStore | null> {
  try {
    return await openAndLoad(factory, folder);
  } catch (error) {
    console.warn('[yerel] özet dizini okunamadı, yeniden kuruluyor:', error);
  }
  try {
    await drop(factory);
    return await openAndLoad(factory, folder);
  } catch (error) {
    console.warn('[yerel] özet dizini kurulamadı:', error);
    return null;
  }
}
