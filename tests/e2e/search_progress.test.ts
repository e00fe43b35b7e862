// A search asked on a computer that joins a shared folder of notes another device wrote: nothing
// is indexed here yet. The dialog must answer at once, say how far indexing has come, and list the
// results over every page once it is done, never waiting silently.
import { By, Key } from 'selenium-webdriver';
import { expect, it } from 'vitest';
import { cpSync, rmSync } from 'node:fs';
import { writtenNotesFolder } from '../../bench/largeFolder';
import { textPage } from '../../web/storage/bench/benchPages';
import { sandboxPerTest, startApp } from './harness';
import { findWhenPresent, waitFor } from './locators';

/** Enough pages that indexing them takes a moment even on a quiet machine. */
const PAGES = 3000;
const WORDS = ['defter', 'bölüm', 'sayfa', 'not', 'liste', 'tablo', 'resim', 'çizim', 'konu', 'metin'];
const run = sandboxPerTest();

/** Records, from inside the page, every status line and result count the dialog shows, in order. */
const RECORD = `
  const dialog = document.querySelector('[role="dialog"]');
  window.__gorulen = [];
  const look = () => {
    const status = dialog.querySelector('[role="status"]')?.textContent ?? '';
    const results = dialog.querySelectorAll('.search-result').length;
    const marked = dialog.querySelectorAll('.search-result mark').length;
    const last = window.__gorulen.at(-1);
    if (!last || last.status !== status || last.results !== results || last.marked !== marked) window.__gorulen.push({ status, results, marked });
  };
  new MutationObserver(look).observe(dialog, { childList: true, subtree: true, characterData: true });
`;

interface Seen {
  status: string;
  results: number;
  marked: number;
}

it('answers a search on a folder never indexed here at once, with how far indexing came, then over every page', async () => {
  const folder = writtenNotesFolder(PAGES, (i) => textPage(i, WORDS), (i) => i % WORDS.length);
  try {
    cpSync(folder, run.sandbox.notes, { recursive: true });
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
  run.app = await startApp(run.sandbox, { KAVRAK_CIHAZ: 'yeni' });
  const driver = run.app.driver;
  await waitFor(async () => (await driver.findElements(By.css('nav[aria-label="Bölüm ayraçları"]'))).length > 0, 30_000, 'the tree');
  await driver.findElement(By.css('body')).sendKeys(Key.chord(Key.CONTROL, 'k'));
  const field = await findWhenPresent(driver, By.css('[role="dialog"] input'));
  await driver.executeScript(RECORD);
  // Every page holds both words (its paragraphs run through all of them): the results are the 40 newest.
  await field.sendKeys('tablo resim');

  let seen: Seen[] = [];
  const done = (shown: Seen[]) => shown.some((one) => one.marked > 0 && !one.status.startsWith('Sayfalar taranıyor'));
  await waitFor(async () => done((seen = (await driver.executeScript('return window.__gorulen')) as Seen[])), 240_000, 'the results over every page');

  const progress = seen.filter((one) => one.status.startsWith('Sayfalar taranıyor'));
  expect(progress.length, JSON.stringify(seen)).toBeGreaterThan(0);
  // Turkish grouping, and never more indexed than there are pages.
  for (const { status } of progress) {
    const match = /^Sayfalar taranıyor: (\d{1,3}(?:\.\d{3})*) \/ (\d{1,3}(?:\.\d{3})*)$/.exec(status);
    expect(match, status).not.toBeNull();
    const [indexed, total] = [match![1], match![2]].map((n) => Number(n.replace(/\./g, '')));
    expect(total).toBe(PAGES);
    expect(indexed).toBeLessThanOrEqual(total);
  }
  // The first answer was a count, not silence, and the last one lists the results with their matches.
  expect(seen.findIndex((one) => one.status.startsWith('Sayfalar taranıyor'))).toBeLessThan(seen.findIndex((one) => one.marked > 0 && !one.status));
  const last = seen.at(-1)!;
  expect(last).toEqual({ status: '', results: 40, marked: 40 });
  expect(seen.some((one) => one.status.includes('sonuç bulunamadı'))).toBe(false);
}, 300_000);
