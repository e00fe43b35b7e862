// Times one search in the program's search dialog from inside the page: from the input event of
// the last keystroke to the moment the first answered result (one with a highlighted match) is in
// the list. The driver only types and reads the figure afterwards, so it does not distort it.
import { By, Key, type WebDriver } from 'selenium-webdriver';
import { findWhenPresent, waitFor } from '../tests/e2e/locators';

const WATCH = `
  const input = document.querySelector('[role="dialog"] input');
  const list = document.querySelector('[role="dialog"] [role="listbox"]');
  window.__aramaSuresi = null;
  let typed = 0;
  input.addEventListener('input', () => { typed = performance.now(); }, { capture: true });
  const answered = () => list.querySelector('.search-result mark') || document.querySelector('[role="dialog"] [role="status"]')?.textContent.includes('sonuç bulunamadı');
  const watcher = new MutationObserver(() => {
    if (!typed || !answered()) return;
    window.__aramaSuresi = performance.now() - typed;
    watcher.disconnect();
  });
  watcher.observe(document.querySelector('[role="dialog"]'), { childList: true, subtree: true, characterData: true });
`;

/** Opens the search dialog, types `query`, and answers the milliseconds from the last keystroke to the answer listed. */
export async function timedSearch(driver: WebDriver, query: string): Promise<number> {
  await driver.findElement(By.css('body')).sendKeys(Key.chord(Key.CONTROL, 'k'));
  const field = await findWhenPresent(driver, By.css('[role="dialog"] input'));
  await driver.executeScript(WATCH);
  await field.sendKeys(query);
  let ms: number | null = null;
  await waitFor(async () => (ms = (await driver.executeScript('return window.__aramaSuresi')) as number | null) !== null, 120_000, `the answer to "${query}"`);
  await field.sendKeys(Key.ESCAPE);
  await waitFor(async () => (await driver.findElements(By.css('[role="dialog"]'))).length === 0);
  return ms!;
}
