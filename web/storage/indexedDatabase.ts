// Promise forms of the IndexedDB requests the kept caches of the app origin use.

/** Resolves with the request's result, or rejects with its error. */
export function requestDone<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error('IndexedDB isteği başarısız.'));
  });
}

/** Resolves once the transaction committed; rejects when it fails or is aborted. */
export function transactionDone(transaction: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onerror = () => reject(transaction.error ?? new Error('IndexedDB işlemi başarısız.'));
    transaction.onabort = () => reject(transaction.error ?? new Error('IndexedDB işlemi iptal edildi.'));
  });
}

/**
 * Opens the database `name` at `version` holding the one object store `store`. A database of an
 * older version is emptied and given the store; one of a newer version, or one without the store,
 * fails to open (its caller may drop it and open again).
 */
export function openDatabase(factory: IDBFactory, name: string, version: number, store: string): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = factory.open(name, version);
    request.onupgradeneeded = () => {
      const db = request.result;
      for (const existing of [...db.objectStoreNames]) db.deleteObjectStore(existing);
      db.createObjectStore(store);
    };
    request.onsuccess = () => {
      const db = request.result;
      // Another copy of the program dropping the database must not wait on this one.
      db.onversionchange = () => db.close();
      if (db.objectStoreNames.contains(store)) resolve(db);
      else {
        db.close();
        reject(new Error(`${name} veritabanında ${store} deposu eksik.`));
      }
    };
    request.onerror = () => reject(request.error ?? new Error(`${name} veritabanı açılamadı.`));
    request.onblocked = () => reject(new Error(`${name} veritabanı başka bir pencerede açık.`));
  });
}

/** Deletes the database `name`. */
export function deleteDatabase(factory: IDBFactory, name: string): Promise<void> {
  return new Promise((resolve, reject) => {
    const request = factory.deleteDatabase(name);
    request.onsuccess = () => resolve();
    request.onerror = () => reject(request.error ?? new Error(`${name} veritabanı silinemedi.`));
    request.onblocked = () => reject(new Error(`${name} veritabanı başka bir pencerede açık.`));
  });
}
