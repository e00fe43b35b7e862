// Times one search in the program's search dialog from inside the page: from the input event of
// the last keystroke to the moment the first answered result (one with a highlighted match) is in
// the list. The driver only types and reads the figure afterwards, so it does not distort it.
import { By, Key, type WebDriver } from 'selenium-webdriver';
import { findWhenPresent, waitFor } from '../tests/e2e/locators';
import { SEARCH_MARKS, SUMMARY_MARKS } from '../web/storage/searchMarks';

const WATCH = `
  const input = document.querySelector('[role="dialog"] input');
  const list = document.querySelector('[role="dialog"] [role="listbox"]');
  window.__aramaSuresi = null;
  window.__aramaYazildi = 0;
  let typed = 0;
  input.addEventListener('input', () => { typed = window.__aramaYazildi = performance.now(); }, { capture: true });
  const answered = () => list.querySelector('.search-result mark') || document.querySelector('[role="dialog"] [role="status"]')?.textContent.includes('sonuç bulunamadı');
  const watcher = new MutationObserver(() => {
    if (!typed || !answered()) return;
    window.__aramaSuresi = performance.now() - typed;
    watcher.disconnect();
  });
  watcher.observe(document.querySelector('[role="dialog"]'), { childList: true, subtree: true, characterData: true });
`;

/** One search's time and where it went. */
export interface SearchTiming {
  /** From the last keystroke to the answer listed. */
  ms: number;
  /**
   * The program's own marks of the last search (web/storage/searchMarks.ts), in ms from the last
   * keystroke; and the start-up moments of the summaries, in ms before it (negative: after it).
   */
  marks: Partial<Record<keyof typeof SEARCH_MARKS, number>>;
  startup: Partial<Record<keyof typeof SUMMARY_MARKS, number>>;
}

const READ_MARKS = `
  const [searchNames, startupNames] = arguments;
  const typed = window.__aramaYazildi;
  const last = (name) => performance.getEntriesByName(name, 'mark').at(-1)?.startTime;
  const marks = {};
  for (const [key, name] of Object.entries(searchNames)) {
    const at = last(name);
    if (at !== undefined && at >= typed) marks[key] = at - typed;
  }
  const startup = {};
  for (const [key, name] of Object.entries(startupNames)) {
    const at = last(name);
    if (at !== undefined) startup[key] = typed - at;
  }
  return { marks, startup };
`;

/** Opens the search dialog, types `query`, and answers the time from the last keystroke to the answer listed, with its phases. */
export async function timedSearch(driver: WebDriver, query: string): Promise<SearchTiming> {
  await driver.findElement(By.css('body')).sendKeys(Key.chord(Key.CONTROL, 'k'));
  const field = await findWhenPresent(driver, By.css('[role="dialog"] input'));
  await driver.executeScript(WATCH);
  await field.sendKeys(query);
  let ms: number | null = null;
  await waitFor(async () => (ms = (await driver.executeScript('return window.__aramaSuresi')) as number | null) !== null, 120_000, `the answer to "${query}"`);
  const { marks, startup } = (await driver.executeScript(READ_MARKS, SEARCH_MARKS, SUMMARY_MARKS)) as Pick<SearchTiming, 'marks' | 'startup'>;
  await field.sendKeys(Key.ESCAPE);
  await waitFor(async () => (await driver.findElements(By.css('[role="dialog"]'))).length === 0);
  return { ms: ms!, marks, startup };
}
