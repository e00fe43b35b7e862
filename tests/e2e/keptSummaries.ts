// Reads, from inside the page, which page summaries the program keeps in IndexedDB: each stored
// value, under [notes folder, number], holds many pages' summaries with their ids in `pages`.
import type { WebDriver } from 'selenium-webdriver';

/** Every kept summary's key as [notes folder, page id]; empty while the database has no summaries yet. */
export async function keptSummaryKeys(driver: WebDriver): Promise<[string, string][]> {
  return (await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const request = indexedDB.open('kv.ozetler');
    request.onerror = () => done([]);
    request.onsuccess = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains('ozetler')) {
        db.close();
        return done([]);
      }
      const store = db.transaction('ozetler').objectStore('ozetler');
      const keys = store.getAllKeys();
      const values = store.getAll();
      values.onsuccess = () => {
        db.close();
        done(keys.result.flatMap((key, i) => (Array.isArray(values.result[i]?.pages) ? values.result[i].pages : []).map((page) => [key[0], page])));
      };
      values.onerror = () => {
        db.close();
        done([]);
      };
    };`)) as [string, string][];
}
