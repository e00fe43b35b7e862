// Opening a 100 KiB page in the real program: from choosing it in the tree to an editable editor
// holding its text. Measured inside the page (performance.now), so the WebDriver round trips do
// not count. The page was opened before, so its document is already in memory (recent pages keep
// theirs): this is the editor's and the view's share of opening a page.
import { By, Key } from 'selenium-webdriver';
import { it } from 'vitest';
import { Sandbox, startApp } from '../tests/e2e/harness';

const runs = Number(process.env.VELINTO_BENCH_RUNS ?? 5);
const PAGE_BYTES = 100 * 1024;

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function until(check: () => Promise<boolean>, timeoutMs = 20_000): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  while (!(await check().catch(() => false))) {
    if (Date.now() > deadline) throw new Error('timed out');
    await new Promise((r) => setTimeout(r, 100));
  }
}

it(`opening a ${PAGE_BYTES / 1024} KiB page, ${runs} times`, async () => {
  const sandbox = new Sandbox();
  const app = await startApp(sandbox);
  const { driver } = app;
  try {
    const editorText = () => driver.executeScript('return document.querySelector(".editor-host .tiptap")?.textContent.length ?? 0') as Promise<number>;
    await until(async () => (await editorText()) > 0);

    // Fill the welcome page by pasting paragraphs, as a user pasting a long text would.
    await driver.executeScript(
      `const [bytes] = arguments;
       const line = 'Uzun bir sayfanın paragrafı: notlar, bölümler, post-it\\'ler ve biraz daha yazı. ';
       const paragraph = '<p>' + line.repeat(4) + '</p>';
       const html = paragraph.repeat(Math.ceil(bytes / (line.length * 4)));
       const editor = document.querySelector('.editor-host .tiptap');
       editor.focus();
       const data = new DataTransfer();
       data.setData('text/html', html);
       editor.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));`,
      PAGE_BYTES,
    );
    await until(async () => (await editorText()) > PAGE_BYTES);
    await until(async () => /Kaydedildi \d\d:\d\d/.test(String(await driver.executeScript('return document.querySelector(".statusbar").innerText'))));

    // A second, empty topic to switch away to.
    await driver.findElement(By.css('[aria-label="Bu bölüme yeni konu"]')).click();
    await until(async () => (await driver.switchTo().activeElement().getAttribute('aria-label')) === 'Sayfa başlığı');
    await driver.switchTo().activeElement().sendKeys('Boş', Key.ENTER);
    await until(async () => (await editorText()) < 10);

    const times: number[] = [];
    for (let run = 0; run < runs; run++) {
      const ms = (await driver.executeAsyncScript(
        `const [title, bytes, done] = arguments;
         const row = [...document.querySelectorAll('.topic-row')].find((r) => r.innerText.trim().startsWith(title));
         const start = performance.now();
         row.querySelector('button, [role="button"], span').click();
         const check = () => {
           const editor = document.querySelector('.editor-host:not([hidden]) .tiptap[contenteditable="true"]');
           if (editor && editor.textContent.length > bytes) done(performance.now() - start);
           else requestAnimationFrame(check);
         };
         check();`,
        'Hoş geldin',
        PAGE_BYTES,
      )) as number;
      times.push(ms);
      await driver.executeScript(
        `const row = [...document.querySelectorAll('.topic-row')].find((r) => r.innerText.trim().startsWith('Boş'));
         row.querySelector('button, [role="button"], span').click();`,
      );
      await until(async () => (await editorText()) < 10);
    }
    console.log(
      `open a ${PAGE_BYTES / 1024} KiB page → editable editor: median ${median(times).toFixed(0)} ms ` +
        `(runs: ${times.map((t) => t.toFixed(0)).join(', ')}; goal ≤ 50 ms from memory, as here; ≤ 100 ms from disk)`,
    );
  } finally {
    await app.stop();
    sandbox.remove();
  }
});
