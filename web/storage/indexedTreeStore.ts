import { deleteDatabase, openDatabase, requestDone, transactionDone } from './indexedDatabase';
import { readKeptTreeRecord, type KeptTreeRecord } from './keptTreeRecord';

/** The database of kept tree listings in the app origin's IndexedDB, one record per notes folder. */
export const TREE_DATABASE = 'kv.agac';
/**
 * Version of the database's layout. A database of another version (older, or written by a newer
 * program) is dropped and made anew: it is only a cache of what the notes folder holds.
 */
export const TREE_SCHEMA = 1;
const STORE = 'listeler';

/** Kept tree listings by notes folder. */
export interface KeptTreeStore {
  /** The record kept for `folder`; null when there is none or it is not of the record's shape. */
  get(folder: string): Promise<KeptTreeRecord | null>;
  put(folder: string, record: KeptTreeRecord): Promise<void>;
}

class IndexedTreeStore implements KeptTreeStore {
  constructor(private readonly db: IDBDatabase) {}

  async get(folder: string): Promise<KeptTreeRecord | null> {
    return readKeptTreeRecord(await requestDone(this.db.transaction(STORE, 'readonly').objectStore(STORE).get(folder)));
  }

  async put(folder: string, record: KeptTreeRecord): Promise<void> {
    const transaction = this.db.transaction(STORE, 'readwrite');
    transaction.objectStore(STORE).put({ signature: record.signature, tree: record.tree }, folder);
    await transactionDone(transaction);
  }
}

/**
 * The kept tree listings in the IndexedDB database {@link TREE_DATABASE} of `factory`. A database
 * that cannot be opened, or is of another version, is deleted and made anew; answers null (no
 * listing is kept) when even that fails.
 */
export async function openKeptTreeStore(factory: IDBFactory): Promise<KeptTreeStore | null> {
  const open = async () => new IndexedTreeStore(await openDatabase(factory, TREE_DATABASE, TREE_SCHEMA, STORE));
  try {
    return await open();
  } catch (error) {
    console.warn('[yerel] ağaç listesi deposu açılamadı, yeniden kuruluyor:', error);
  }
  try {
    await deleteDatabase(factory, TREE_DATABASE);
    return await open();
  } catch (error) {
    console.warn('[yerel] ağaç listesi deposu kurulamadı:', error);
    return null;
  }
}
