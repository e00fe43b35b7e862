// Reads, from inside the page, the keys of the page summaries the program keeps in IndexedDB.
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
      const keys = db.transaction('ozetler').objectStore('ozetler').getAllKeys();
      keys.onsuccess = () => {
        db.close();
        done(keys.result);
      };
      keys.onerror = () => {
        db.close();
        done([]);
      };
    };`)) as [string, string][];
}
