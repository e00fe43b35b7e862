// The page summaries behind search are kept in the webview's IndexedDB, so that the first search
// after a restart does not read every page again: they must still be there after a restart.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { By, Key } from 'selenium-webdriver';
import { expect, it } from 'vitest';
import { fillFolder } from '../../bench/notesFolder';
import { sandboxPerTest, startApp, type RunningApp } from './harness';
import { keptSummaryKeys } from './keptSummaries';
import { findWhenPresent, waitFor } from './locators';

const PAGES = 20;
const run = sandboxPerTest();

async function start(folder: string): Promise<RunningApp> {
  run.app = await startApp(run.sandbox, { KAVRAK_CIHAZ: 'dizin1', KAVRAK_KLASOR: folder });
  await waitFor(async () => (await run.app!.driver.findElements(By.css('nav[aria-label="Bölüm ayraçları"]'))).length > 0, 15_000);
  return run.app;
}

it('keeps the page summaries across a restart and searches with them', async () => {
  await fillFolder(run.sandbox.notes, PAGES);
  const first = await start(run.sandbox.notes);
  // Built in the background after start-up, without any search asked.
  let kept: [string, string][] = [];
  await waitFor(async () => (kept = await keptSummaryKeys(first.driver)).length >= PAGES, 30_000, `${PAGES} kept summaries`);
  const folders = new Set(kept.map(([folder]) => folder));
  expect(folders.size).toBe(1);
  await first.stop();

  // Started on another, empty folder: nothing can rebuild the first folder's summaries, so
  // whatever of them is there came through the restart.
  const other = join(run.sandbox.root, 'baska');
  mkdirSync(other);
  const second = await start(other);
  const after = (await keptSummaryKeys(second.driver)).filter(([folder]) => folders.has(folder));
  expect(new Set(after.map(([, page]) => page))).toEqual(new Set(kept.map(([, page]) => page)));
  await second.stop();

  // And on the first folder again, search answers from them.
  const third = await start(run.sandbox.notes);
  await third.driver.findElement(By.css('body')).sendKeys(Key.chord(Key.CONTROL, 'k'));
  const field = await findWhenPresent(third.driver, By.css('[role="dialog"] input'));
  await field.sendKeys('tablo resim');
  await waitFor(async () => (await third.driver.findElements(By.css('.search-result mark'))).length > 0, 10_000, 'search results');
});
