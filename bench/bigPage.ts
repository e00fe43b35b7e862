// A page of about 100 KiB in the real program, made as a user would make it, for the benchmarks
// that open it and type in it.
import { By, Key, type WebDriver } from 'selenium-webdriver';

/** The page's size in bytes of text. */
export const PAGE_BYTES = 100 * 1024;
/** Lines of about 80 characters per paragraph of the page (`VELINTO_BENCH_BLOCK_LINES`, default 4): 1 makes a page of many short blocks. */
const BLOCK_LINES = Number(process.env.VELINTO_BENCH_BLOCK_LINES ?? 4);
/** The big page's title: the welcome page, filled. */
export const BIG = 'Hoş geldin';
/** The title of an empty page beside it. */
export const EMPTY = 'Boş';

/** Waits until `check` answers true, polling every 100 ms; throws after `timeoutMs`. */
export async function until(check: () => Promise<boolean>, timeoutMs = 20_000): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  while (!(await check().catch(() => false))) {
    if (Date.now() > deadline) throw new Error('timed out');
    await new Promise((r) => setTimeout(r, 100));
  }
}

/** The length of the open page's text. */
export const editorText = (driver: WebDriver) =>
  driver.executeScript('return document.querySelector(".editor-host .tiptap")?.textContent.length ?? 0') as Promise<number>;

/** Fills the welcome page by pasting paragraphs, as a user pasting a long text would, and adds an empty topic, left open. */
export async function prepareBigPage(driver: WebDriver): Promise<void> {
  await until(async () => (await editorText(driver)) > 0);
  await driver.executeScript(
    `const [bytes, lines] = arguments;
     const line = 'Uzun bir sayfanın paragrafı: notlar, bölümler, post-it\\'ler ve biraz daha yazı. ';
     const paragraph = '<p>' + line.repeat(lines) + '</p>';
     // The editor drops the space that ends each paragraph.
     const html = paragraph.repeat(Math.ceil(bytes / (line.length * lines - 1)));
     const editor = document.querySelector('.editor-host .tiptap');
     editor.focus();
     const data = new DataTransfer();
     data.setData('text/html', html);
     editor.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));`,
    PAGE_BYTES,
    BLOCK_LINES,
  );
  await until(async () => (await editorText(driver)) > PAGE_BYTES);
  await until(async () => /Kaydedildi \d\d:\d\d/.test(String(await driver.executeScript('return document.querySelector(".statusbar").innerText'))));
  await driver.findElement(By.css('[aria-label="Bu bölüme yeni konu"]')).click();
  await until(async () => (await driver.switchTo().activeElement().getAttribute('aria-label')) === 'Sayfa başlığı');
  await driver.switchTo().activeElement().sendKeys(EMPTY, Key.ENTER);
  await until(async () => (await editorText(driver)) < 10);
}

/** Opens the page titled `title` in the tree, without waiting. */
export async function chooseInTree(driver: WebDriver, title: string): Promise<void> {
  await driver.executeScript(
    `const row = [...document.querySelectorAll('.topic-row')].find((r) => r.innerText.trim().startsWith(arguments[0]));
     row.querySelector('button, [role="button"], span').click();`,
    title,
  );
}

/** Opens the empty page and waits until it is shown. */
export async function openEmpty(driver: WebDriver): Promise<void> {
  await chooseInTree(driver, EMPTY);
  await until(async () => (await editorText(driver)) < 10);
}

/** Opens the big page and waits until its text is shown. */
export async function openBig(driver: WebDriver): Promise<void> {
  await chooseInTree(driver, BIG);
  await until(async () => (await editorText(driver)) > PAGE_BYTES);
}
