// The page canvas in the real program: the window's layout alone sizes it (its text never does),
// so a long page scrolls inside it, and typing at the end keeps the caret in view; every block is
// numbered, out of sight or not, and find reaches hits far down.
import { By, Key } from 'selenium-webdriver';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { Sandbox, startApp, type RunningApp } from './harness';
import { findWhenPresent, waitFor } from './locators';

let sandbox: Sandbox;
let app: RunningApp;

beforeAll(async () => {
  sandbox = new Sandbox();
  app = await startApp(sandbox);
});
afterAll(async () => {
  await app?.stop();
  sandbox?.remove();
});

interface CanvasBox {
  top: number;
  bottom: number;
  statusTop: number;
  toolbarBottom: number;
  clientHeight: number;
  scrollHeight: number;
  lastBlockTop: number;
  lastBlockBottom: number;
}

const canvasBox = (app: RunningApp) =>
  app.driver.executeScript(
    `const canvas = document.querySelector('.page-canvas').getBoundingClientRect();
     const last = document.querySelector('.editor-host .tiptap').lastElementChild.getBoundingClientRect();
     const element = document.querySelector('.page-canvas');
     return {
       top: canvas.top, bottom: canvas.bottom,
       statusTop: document.querySelector('.statusbar').getBoundingClientRect().top,
       toolbarBottom: document.querySelector('.page-view').firstElementChild.getBoundingClientRect().bottom,
       clientHeight: element.clientHeight, scrollHeight: element.scrollHeight,
       lastBlockTop: last.top, lastBlockBottom: last.bottom,
     };`,
  ) as Promise<CanvasBox>;

it('fills the space between the toolbar and the status bar, short page or long, and keeps the caret in view while typing at the end', async () => {
  const { driver } = app;
  const editor = await findWhenPresent(driver, By.css('.editor-host .tiptap[contenteditable="true"]'), 20_000);
  const short = await canvasBox(app);

  await driver.executeScript(
    `const editor = document.querySelector('.editor-host .tiptap').editor;
     const paragraphs = Array.from({ length: 300 }, (_, i) => ({ type: 'paragraph', content: [{ type: 'text', text: 'Satır ' + i + ' biraz yazı.' }] }));
     editor.chain().insertContentAt(editor.state.doc.content.size, paragraphs).focus('end').run();`,
  );
  await editor.sendKeys('son');
  await waitFor(async () => ((await driver.executeScript('return document.querySelector(".editor-host .tiptap").lastElementChild.textContent')) as string).endsWith('son'), 5000, 'the typed text');
  const long = await canvasBox(app);

  for (const box of [short, long]) {
    expect(box.top).toBeCloseTo(box.toolbarBottom, 0);
    expect(box.bottom).toBeCloseTo(box.statusTop, 0);
  }
  expect(long.bottom - long.top).toBe(short.bottom - short.top);
  expect(long.scrollHeight).toBeGreaterThan(long.clientHeight * 5);
  expect(long.lastBlockTop).toBeGreaterThanOrEqual(long.top);
  expect(long.lastBlockBottom).toBeLessThanOrEqual(long.bottom);
});

/** The number drawn beside the block holding `text`, and whether that block lies inside the visible canvas. */
const blockHolding = (app: RunningApp, text: string) =>
  app.driver.executeScript(
    `const block = [...document.querySelectorAll('.editor-host .tiptap > p')].find((p) => p.textContent === arguments[0]);
     const canvas = document.querySelector('.page-canvas').getBoundingClientRect();
     const box = block.getBoundingClientRect();
     return { number: getComputedStyle(block, '::after').content, inView: box.top >= canvas.top && box.bottom <= canvas.bottom };`,
    text,
  ) as Promise<{ number: string; inView: boolean }>;

it('numbers blocks far out of sight, and find scrolls to a hit among them', async () => {
  const { driver } = app;
  // The page of the first test: the welcome page's blocks, then "Satır 0 …" to "Satır 299 …", the last one typed on.
  // The welcome page's numbers: one per block, one per item of a list.
  const welcomeBlocks = (await driver.executeScript(
    `let count = 0;
     document.querySelector('.editor-host .tiptap').editor.state.doc.forEach((block) => {
       if (!block.textContent.startsWith('Satır ')) count += block.type.name.endsWith('List') ? block.childCount : 1;
     });
     return count;`,
  )) as number;
  const far = await blockHolding(app, 'Satır 40 biraz yazı.');
  expect(far.inView).toBe(false);
  expect(far.number).toBe(`"${welcomeBlocks + 41}"`);

  await driver.executeScript('document.querySelector(".page-canvas").scrollTop = 0');
  await driver.actions().keyDown(Key.CONTROL).sendKeys('f').keyUp(Key.CONTROL).perform();
  const field = await findWhenPresent(driver, By.css('input[aria-label="Sayfada bul"]'));
  await field.sendKeys('Satır 150 biraz');
  await waitFor(async () => (await driver.findElements(By.css('.find-hit.current'))).length === 1, 5000, 'the hit');
  await waitFor(async () => (await blockHolding(app, 'Satır 150 biraz yazı.')).inView, 5000, 'the hit scrolled into view');
  expect((await blockHolding(app, 'Satır 150 biraz yazı.')).number).toBe(`"${welcomeBlocks + 151}"`);
});
