// Typing in the open page of the real program, timed inside the page from each key's keydown
// event: to the end of the main-thread work it causes, and to the end of the frame drawn after it.
import { By, type WebDriver } from 'selenium-webdriver';
import { until } from './bigPage';
import { RECORD_COINCIDENCES, type Coincidence } from './keyCoincidence';

/** The value below which `p` per cent of `values` lie. */
export function percentile(values: number[], p: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))];
}

/** What one keystroke costs, in ms from its keydown event. */
export interface KeyTiming {
  /** To the end of the main-thread work it causes: event handling, the editor's transaction, and style and layout. */
  processed: number;
  /** To the end of the frame drawn after it (waiting for that frame included). */
  drawn: number;
  /** Its keydown event's time, on the page's clock. */
  start: number;
  /** From its keydown event's time until the first handler ran: the wait for work before it. */
  waited: number;
}

/** Types `count` letters one by one at the end of the open page; answers each one's timings and what ran meanwhile. */
export async function timeTyping(driver: WebDriver, count: number): Promise<{ keys: KeyTiming[]; events: Coincidence[] }> {
  await driver.executeScript(RECORD_COINCIDENCES);
  await driver.executeScript(
    `const dom = document.querySelector('.editor-host .tiptap');
     const editor = dom.editor;
     editor.commands.focus('end');
     window.__keyTimes = [];
     dom.addEventListener('keydown', (event) => {
       // The event's time is when the key reached the page, before any handler ran.
       const start = event.timeStamp;
       const timing = { start, waited: performance.now() - start };
       editor.once('transaction', () => {
         // After the transaction's own task work (binding, plugins, view): lay out what it changed.
         queueMicrotask(() => {
           void dom.offsetHeight;
           timing.processed = performance.now() - start;
         });
         requestAnimationFrame(() => {
           const after = new MessageChannel();
           after.port1.onmessage = () => {
             timing.drawn = performance.now() - start;
             window.__keyTimes.push(timing);
           };
           after.port2.postMessage(0);
         });
       });
     }, true);`,
  );
  const editor = await driver.findElement(By.css('.editor-host .tiptap'));
  for (let i = 0; i < count; i++) await editor.sendKeys('abcçdefgğhı'[i % 11]);
  await until(async () => ((await driver.executeScript('return window.__keyTimes.length')) as number) >= count);
  return (await driver.executeScript('window.__coincidencesStopped = true; return { keys: window.__keyTimes, events: window.__coincidences }')) as {
    keys: KeyTiming[];
    events: Coincidence[];
  };
}

