// First opening of the whiteboard in the real program: from the click on "Çizim" to a canvas
// that takes drawing (the whiteboard's canvas drawn and "Kaydet" enabled, which waits for the
// whiteboard to report its scene loaded). The whiteboard is loaded once per run of the program,
// so every measured opening is in a fresh program with a fresh webview cache. Timed inside the
// page (performance.now), so WebDriver's round trips do not count.
import { By } from 'selenium-webdriver';
import { it } from 'vitest';
import { Sandbox, startApp } from '../tests/e2e/harness';
import { findWhenPresent } from '../tests/e2e/locators';
import { median } from './processTree';

const runs = Math.max(5, Number(process.env.VELINTO_BENCH_RUNS ?? 5));

it(`first opening of the whiteboard, ${runs} program starts`, async () => {
  const times: number[] = [];
  for (let run = 0; run < runs; run++) {
    const sandbox = new Sandbox();
    const app = await startApp(sandbox);
    try {
      await findWhenPresent(app.driver, By.css('.editor-host .tiptap[contenteditable="true"]'), 30_000);
      const ms = (await app.driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         const open = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Çizim');
         const start = performance.now();
         open.click();
         const usable = () => {
           const canvas = document.querySelector('.drawing-window canvas.excalidraw__canvas.interactive');
           const save = [...document.querySelectorAll('.drawing-window button')].find((b) => b.textContent.trim() === 'Kaydet');
           return canvas && canvas.width > 0 && save && !save.disabled;
         };
         const check = () => (usable() ? done(performance.now() - start) : requestAnimationFrame(check));
         check();`,
      )) as number;
      times.push(ms);
    } finally {
      await app.stop();
      sandbox.remove();
    }
  }
  console.log(
    `first opening of the whiteboard, click on "Çizim" → usable canvas: median ${median(times).toFixed(0)} ms ` +
      `(runs: ${times.map((t) => t.toFixed(0)).join(', ')})`,
  );
});
