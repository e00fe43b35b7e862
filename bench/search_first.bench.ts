// The first search on a notes folder this computer never indexed (a new computer joining a shared
// folder of 10,000 pages another device wrote), in the real program:
// - from the last keystroke to the first answer shown (results, or how far indexing came), beyond
//   the dialog's own 180 ms wait, and to the answer over every page;
// - when every summary was built, by the program's own marks, and at how many pages a second;
// - typing on a 100 KiB page while the summaries are built (a second start on a fresh copy), per
//   key from its keydown event, counting only the keys typed before the build ended.
// Timed inside the page. Reads VELINTO_BENCH_SEARCH_PAGES and VELINTO_BENCH_KEYSTROKES.
import { cpSync, rmSync } from 'node:fs';
import { By, Key, type WebDriver } from 'selenium-webdriver';
import { it } from 'vitest';
import * as Y from 'yjs';
import { Sandbox, startApp, type RunningApp } from '../tests/e2e/harness';
import { findWhenPresent, waitFor } from '../tests/e2e/locators';
import { SEARCH_WAIT_MS } from '../web/screens/dialogs/SearchDialog';
import { textPage } from '../web/storage/bench/benchPages';
import { SUMMARY_MARKS } from '../web/storage/searchMarks';
import { chooseInTree, editorText, PAGE_BYTES } from './bigPage';
import { writtenNotesFolder } from './largeFolder';
import { mean, median } from './processTree';
import { percentile, timeTyping } from './typingTiming';

const PAGES = Number(process.env.VELINTO_BENCH_SEARCH_PAGES ?? 10_000);
const KEYSTROKES = Number(process.env.VELINTO_BENCH_KEYSTROKES ?? 200);
const WORDS = ['defter', 'bölüm', 'sayfa', 'not', 'liste', 'tablo', 'resim', 'çizim', 'konu', 'metin'];
const QUERY = 'tablo resim';
/** The 100 KiB page: the first page of the first section. */
const BIG_TITLE = 'Sayfa 1';

/** A page of about 100 KiB of text in paragraphs of about 320 characters. */
function bigPage(): Y.Doc {
  const doc = new Y.Doc();
  const line = "Uzun bir sayfanın paragrafı: notlar, bölümler, post-it'ler ve biraz daha yazı. ".repeat(4);
  const paragraphs: Y.XmlElement[] = [];
  for (let bytes = 0; bytes <= PAGE_BYTES; bytes += line.length) {
    const paragraph = new Y.XmlElement('paragraph');
    paragraph.insert(0, [new Y.XmlText(line)]);
    paragraphs.push(paragraph);
  }
  doc.getXmlFragment('default').push(paragraphs);
  return doc;
}

/** Watches the search dialog from the last keystroke: when the first answer and the answer over every page were shown. */
const WATCH = `
  const dialog = document.querySelector('[role="dialog"]');
  window.__ilk = null;
  window.__tam = null;
  let typed = 0;
  dialog.querySelector('input').addEventListener('input', () => { typed = performance.now(); window.__ilk = window.__tam = null; }, { capture: true });
  const look = () => {
    if (!typed) return;
    const status = dialog.querySelector('[role="status"]')?.textContent ?? '';
    const listed = dialog.querySelectorAll('.search-result').length > 0;
    const progress = status.startsWith('Sayfalar taranıyor');
    if (window.__ilk === null && (listed || progress || status.includes('sonuç bulunamadı'))) window.__ilk = { ms: performance.now() - typed, status, listed };
    if (window.__tam === null && !progress && !status.startsWith('Aranıyor') && (listed || status.includes('sonuç bulunamadı'))) window.__tam = performance.now() - typed;
  };
  new MutationObserver(look).observe(dialog, { childList: true, subtree: true, characterData: true });
`;

const READ_MARKS = `
  const at = (name) => performance.getEntriesByName(name, 'mark').at(-1)?.startTime ?? null;
  return { building: at(arguments[0]), built: at(arguments[1]) };
`;

async function start(sandbox: Sandbox): Promise<RunningApp> {
  const app = await startApp(sandbox, { KAVRAK_CIHAZ: 'yeni' });
  await waitFor(async () => (await app.driver.findElements(By.css('nav[aria-label="Bölüm ayraçları"]'))).length > 0, 60_000, 'the tree');
  return app;
}

/** The build's marks, once it ended, in ms on the page's clock (from the page's start). */
async function builtMarks(driver: WebDriver): Promise<{ building: number; built: number }> {
  let marks: { building: number | null; built: number | null } = { building: null, built: null };
  await waitFor(async () => (marks = (await driver.executeScript(READ_MARKS, SUMMARY_MARKS.building, SUMMARY_MARKS.built)) as typeof marks).built !== null, 600_000, 'every summary built');
  return marks as { building: number; built: number };
}

const spread = (values: number[]) =>
  values.length === 0
    ? 'no key'
    : `median ${median(values).toFixed(1)} ms (mean ${mean(values).toFixed(2)} ms), p99 ${percentile(values, 99).toFixed(1)} ms, max ${Math.max(...values).toFixed(1)} ms`;

it(`searches ${PAGES} pages never indexed here, and types while they are indexed`, async () => {
  const template = writtenNotesFolder(PAGES, (i) => (i === 0 ? bigPage() : textPage(i, WORDS)), (i) => (i === 0 ? -1 : i % WORDS.length));
  let app: RunningApp | undefined;
  const sandboxes: Sandbox[] = [];
  const fresh = () => {
    const sandbox = new Sandbox();
    sandboxes.push(sandbox);
    cpSync(template, sandbox.notes, { recursive: true });
    return sandbox;
  };
  try {
    // The first search, asked as soon as the tree is shown.
    app = await start(fresh());
    const shown = (await app.driver.executeScript('return performance.now()')) as number;
    await app.driver.findElement(By.css('body')).sendKeys(Key.chord(Key.CONTROL, 'k'));
    const field = await findWhenPresent(app.driver, By.css('[role="dialog"] input'));
    await app.driver.executeScript(WATCH);
    await field.sendKeys(QUERY);
    let first: { ms: number; status: string; listed: boolean } | null = null;
    await waitFor(async () => (first = (await app!.driver.executeScript('return window.__ilk')) as typeof first) !== null, 120_000, 'the first answer');
    let whole: number | null = null;
    let told = Date.now();
    await waitFor(
      async () => {
        whole = (await app!.driver.executeScript('return window.__tam')) as number | null;
        if (whole === null && Date.now() - told > 10_000) {
          told = Date.now();
          console.log(`[bench] still indexing: ${await app!.driver.executeScript('return document.querySelector(\'[role="dialog"] [role="status"]\')?.textContent')}`);
        }
        return whole !== null;
      },
      600_000,
      'the whole answer',
    );
    const marks = await builtMarks(app.driver);
    await app.stop();
    app = undefined;

    // Typing on the 100 KiB page while the summaries are built.
    app = await start(fresh());
    await chooseInTree(app.driver, BIG_TITLE);
    await waitFor(async () => (await editorText(app!.driver)) > PAGE_BYTES, 60_000, 'the big page');
    const { keys } = await timeTyping(app.driver, KEYSTROKES);
    const typingMarks = await builtMarks(app.driver);
    await app.stop();
    app = undefined;
    const during = keys.filter((key) => key.start < typingMarks.built);

    const answer = first!;
    console.log(
      [
        `[bench] first search on ${PAGES} pages never indexed on this computer (written by another device), asked as soon as the tree was shown:`,
        `  first answer shown ${(answer.ms - SEARCH_WAIT_MS).toFixed(0)} ms beyond the dialog's ${SEARCH_WAIT_MS} ms wait (goal ≤ 300 ms): ` +
          `${answer.listed ? 'results listed' : 'no result yet'}${answer.status ? `, "${answer.status}"` : ''}`,
        `  answer over every page ${(whole! - SEARCH_WAIT_MS).toFixed(0)} ms beyond the wait`,
        `  every summary built ${(marks.built / 1000).toFixed(2)} s after the page started, ${((marks.built - shown) / 1000).toFixed(2)} s after the tree was shown ` +
          `(goal ≤ 5 s); the build itself ${((marks.built - marks.building) / 1000).toFixed(2)} s = ${(PAGES / ((marks.built - marks.building) / 1000)).toFixed(0)} pages/s`,
        `  typing on the ${PAGE_BYTES / 1024} KiB page while they were built (second start: build ${((typingMarks.built - typingMarks.building) / 1000).toFixed(2)} s), ` +
          `${during.length} of ${keys.length} keys typed before it ended (goal median < 4 ms, p99 < 16 ms):`,
        `    keydown → its work done, layout included: ${spread(during.map((key) => key.processed))}`,
        `    keydown → frame drawn after it: ${spread(during.map((key) => key.drawn))}`,
        `    keys after the build ended, work done: ${spread(keys.filter((key) => key.start >= typingMarks.built).map((key) => key.processed))}`,
      ].join('\n'),
    );
  } finally {
    await app?.stop();
    for (const sandbox of sandboxes) sandbox.remove();
    rmSync(template, { recursive: true, force: true });
  }
}, 1_800_000);
