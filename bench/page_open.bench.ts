// A 100 KiB page in the real program: opening it from memory and from disk, and typing in it.
// Everything is timed inside the page (performance.now), so the WebDriver round trips that
// drive it do not count.
// - Opening: from choosing it in the tree to an editable editor holding its text, laid out. From
//   memory, the page was open just before (recent pages keep their documents, the last few their
//   editors); from disk, the program was restarted on another page, so the page's files are read,
//   decoded and merged first. The part "until built" ends at the first animation frame that finds
//   the editor in the document, so a layout drawn before that frame counts in it. Every other
//   opening from disk is chosen with a real pointer press held VELINTO_BENCH_PRESS_MS (80 ms
//   unless set) and timed from its click, as the program may start on a page while it is pressed.
// - Typing, two figures per key from its keydown event's time: to the end of the main-thread work
//   it causes (the transaction, then a forced layout in a microtask after it), and to the end of
//   the frame drawn after it (the next animation frame, then a task after it, so paint counts; this
//   one includes waiting for that frame, 8 ms on average at 60 Hz). Beside them, the wait from
//   keydown to its first handler, and for every key over 16 ms what else ran from just before it
//   to the end of its work (see keyCoincidence.ts).
// Reads VELINTO_BENCH_RUNS (openings of each kind), VELINTO_BENCH_KEYSTROKES,
// VELINTO_BENCH_PRESS_MS and VELINTO_BENCH_BLOCK_LINES (the page's paragraph length, see bigPage.ts).
import { By, type WebDriver, type WebElement } from 'selenium-webdriver';
import { it } from 'vitest';
import { OPENING_MARKS } from '../web/storage/openingMarks';
import { Sandbox, startApp, type RunningApp } from '../tests/e2e/harness';
import { BIG, editorText, openEmpty, PAGE_BYTES, prepareBigPage, until } from './bigPage';
import { describeSlowKeys } from './keyCoincidence';
import { mean, median } from './processTree';
import { percentile, timeTyping } from './typingTiming';

const runs = Number(process.env.VELINTO_BENCH_RUNS ?? 5);
const KEYSTROKES = Number(process.env.VELINTO_BENCH_KEYSTROKES ?? 200);
/** How long the pointer is held down on a tree row before it is let go, as a hand clicks. */
const PRESS_MS = Number(process.env.VELINTO_BENCH_PRESS_MS ?? 80);


/** How long opening a page took, in ms from the click. */
interface OpenTiming {
  /** Until the editor holding the page's text was in the document. */
  built: number;
  /** Until it was laid out as well: what the user waits for. */
  total: number;
  /** The program's own marks of opening from disk (see web/storage/openingMarks.ts), where it made them. */
  marks: Partial<Record<keyof typeof OPENING_MARKS, number>>;
}

/**
 * The page script that waits, from the click at `start`, for an editable editor holding more than
 * `bytes`, and answers its {@link OpenTiming} to `done`.
 */
const WATCH_OPENING = `(start, bytes, names, done) => {
  const check = () => {
    const editor = document.querySelector('.editor-host:not([hidden]) .tiptap[contenteditable="true"]');
    if (editor && editor.textContent.length > bytes) {
      const built = performance.now() - start;
      // What the user waits for includes laying the page out.
      void document.body.offsetHeight;
      const total = performance.now() - start;
      const marks = {};
      for (const [key, name] of Object.entries(names)) {
        const mark = performance.getEntriesByName(name, 'mark').at(-1);
        if (mark && mark.startTime >= start) marks[key] = mark.startTime - start;
      }
      done({ built, total, marks });
    }
    else requestAnimationFrame(check);
  };
  check();
}`;

/** The script that answers the open button of the tree row titled `arguments[0]`. */
const ROW_BUTTON = `const row = [...document.querySelectorAll('.topic-row')].find((r) => r.innerText.trim().startsWith(arguments[0]));
  return row.querySelector('button, [role="button"], span');`;

/** Chooses the page titled `title` in the tree; answers the ms until its editor is editable and holds more than `bytes`. */
async function timeOpening(driver: WebDriver, title: string, bytes: number): Promise<OpenTiming> {
  const button = await driver.executeScript<WebElement>(ROW_BUTTON, title);
  return (await driver.executeAsyncScript(
    `const [button, bytes, names, done] = arguments;
     const start = performance.now();
     button.click();
     (${WATCH_OPENING})(start, bytes, names, done);`,
    button,
    bytes,
    OPENING_MARKS,
  )) as OpenTiming;
}

/**
 * Chooses the page titled `title` in the tree with the pointer, held down `pressMs` before it is
 * let go as a hand does; answers the ms from the click until its editor is editable and holds
 * more than `bytes`.
 */
async function timePressedOpening(driver: WebDriver, title: string, bytes: number, pressMs: number): Promise<OpenTiming> {
  const button = await driver.executeScript<WebElement>(ROW_BUTTON, title);
  await driver.executeScript(
    `const [bytes, names] = arguments;
     window.__opening = new Promise((done) => {
       document.addEventListener('click', () => (${WATCH_OPENING})(performance.now(), bytes, names, done), { capture: true, once: true });
     });`,
    bytes,
    OPENING_MARKS,
  );
  await driver.actions().move({ origin: button }).press().pause(pressMs).release().perform();
  return (await driver.executeAsyncScript('window.__opening.then(arguments[0])')) as OpenTiming;
}

const opening = (runs: OpenTiming[]) => {
  const totals = runs.map((r) => r.total);
  const built = runs.map((r) => r.built);
  return `median ${median(totals).toFixed(0)} ms (runs: ${list(totals)}), of which until built ${median(built).toFixed(0)} ms (runs: ${list(built)}), the rest layout`;
};

/** Where opening from disk went, from the program's marks: medians of each phase. */
const phases = (runs: OpenTiming[]) => {
  const marked = runs.filter((r) => r.marks.listed !== undefined && r.marks.merged !== undefined && r.marks.built !== undefined);
  if (marked.length === 0) return 'no phases marked after the click';
  const phase = (part: (r: OpenTiming) => number) => median(marked.map(part)).toFixed(0);
  const read = marked.every((r) => r.marks.read !== undefined);
  return [
    `click → files known ${phase((r) => r.marks.listed!)} ms`,
    `→ read and merged ${phase((r) => r.marks.merged! - r.marks.listed!)} ms` +
      (read ? ` (first file read and decoded ${phase((r) => r.marks.read! - r.marks.listed!)} ms, then applied ${phase((r) => r.marks.merged! - r.marks.read!)} ms)` : ''),
    `→ editor built ${phase((r) => r.marks.built! - r.marks.merged!)} ms`,
    `→ shown and laid out ${phase((r) => r.total - r.marks.built!)} ms`,
  ].join(' ');
};

// This webview's clock counts whole milliseconds: the mean, where the rounding averages out,
// tells a median of 4 that is 3.6 from one that is 4.4.
const spread = (values: number[]) =>
  `median ${median(values).toFixed(1)} ms (mean ${mean(values).toFixed(2)} ms), p95 ${percentile(values, 95).toFixed(1)} ms, p99 ${percentile(values, 99).toFixed(1)} ms, max ${Math.max(...values).toFixed(1)} ms`;

const list = (values: number[]) => values.map((t) => t.toFixed(0)).join(', ');

it(`a ${PAGE_BYTES / 1024} KiB page: opening from memory and from disk, ${runs} times each, and ${KEYSTROKES} keystrokes`, { timeout: 900_000 }, async () => {
  const sandbox = new Sandbox();
  let app: RunningApp | null = await startApp(sandbox);
  try {
    await prepareBigPage(app.driver);
    const fromMemory: OpenTiming[] = [];
    for (let run = 0; run < runs; run++) {
      fromMemory.push(await timeOpening(app.driver, BIG, PAGE_BYTES));
      await openEmpty(app.driver);
    }
    await timeOpening(app.driver, BIG, PAGE_BYTES);
    const { keys, events } = await timeTyping(app.driver, KEYSTROKES);
    await openEmpty(app.driver);

    // Each restart comes back on the empty page: the big one is then read from disk. Every other
    // opening is chosen with a real pointer press, which the program may use to start early.
    const fromDisk: OpenTiming[] = [];
    const fromDiskPressed: OpenTiming[] = [];
    for (let run = 0; run < 2 * runs; run++) {
      await app.stop();
      app = null;
      app = await startApp(sandbox);
      await until(async () => ((await app!.driver.executeScript('return document.querySelectorAll(".topic-row").length')) as number) >= 2);
      await until(async () => (await editorText(app!.driver)) < 10 && (await editorText(app!.driver)) >= 0);
      if (run % 2 === 0) fromDisk.push(await timeOpening(app.driver, BIG, PAGE_BYTES));
      else fromDiskPressed.push(await timePressedOpening(app.driver, BIG, PAGE_BYTES, PRESS_MS));
      await openEmpty(app.driver);
    }
    console.log(
      [
        `open a ${PAGE_BYTES / 1024} KiB page → editable editor holding its text:`,
        `  from memory: ${opening(fromMemory)}; goal ≤ 50 ms`,
        `  from disk: ${opening(fromDisk)}; goal ≤ 100 ms`,
        `    phases (medians): ${phases(fromDisk)}`,
        `  from disk, the pointer held ${PRESS_MS} ms before the click (timed from the click): ${opening(fromDiskPressed)}`,
        `    phases (medians, from the click): ${phases(fromDiskPressed)}`,
        `type on a ${PAGE_BYTES / 1024} KiB page, ${keys.length} keys (goal median < 4 ms, p99 < 16 ms):`,
        `  keydown → its work done, layout included: ${spread(keys.map((k) => k.processed))}`,
        `  keydown → frame drawn after it (the wait for the next frame included): ${spread(keys.map((k) => k.drawn))}`,
        `  keydown → its first handler (the wait for work before it): ${spread(keys.map((k) => k.waited))}`,
        ...describeSlowKeys(keys, events),
      ].join('\n'),
    );
  } finally {
    await app?.stop();
    sandbox.remove();
  }
});
