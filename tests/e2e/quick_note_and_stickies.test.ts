// Quick notes from a second launch, quitting with a flush, and sticky notes on a page, in the
// real program.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, Key, type WebDriver } from 'selenium-webdriver';
import { afterEach, beforeEach, expect, it } from 'vitest';
import { runBinary, Sandbox, startApp, type RunningApp } from './harness';
import { labelled, waitFor } from './locators';

let sandbox: Sandbox;
let app: RunningApp | undefined;
let driver: WebDriver;

beforeEach(async () => {
  sandbox = new Sandbox();
  app = await startApp(sandbox, { KAVRAK_CIHAZ: 'yapiskan1' });
  driver = app.driver;
  await waitFor(async () => (await driver.findElements(By.css('.editor-host .tiptap'))).length > 0, 15_000);
});
afterEach(async () => {
  await app?.stop();
  app = undefined;
  sandbox.remove();
});

const toolbarButton = (title: string) => By.css(`button[title=${JSON.stringify(title)}]`);

/** The sticky notes on the page as drawn: kind, left, top and text. */
async function drawnStickies(): Promise<{ kind: string; left: number; top: number }[]> {
  return (await driver.executeScript(
    `return [...document.querySelectorAll('.sticky')].map((el) => ({
       kind: el.classList.contains('sticky--text') ? 'text' : 'note',
       left: parseFloat(el.style.left), top: parseFloat(el.style.top) }))`,
  )) as { kind: string; left: number; top: number }[];
}

async function toasts(): Promise<string> {
  return String(await driver.executeScript('return document.body.innerText'));
}

it('a second launch with "--quick-note" opens a new quick-note page in the running program', async () => {
  const second = runBinary(sandbox, ['--quick-note'], { KAVRAK_CIHAZ: 'yapiskan1' });
  expect((await second.exited).code).toBe(0);
  await waitFor(async () =>
    String(await driver.executeScript('return document.querySelector(".page-head input")?.value ?? ""')).startsWith('Hızlı not · '),
  );
});

it('"--quit" lets the page write what was just typed before the program ends', async () => {
  const marker = `kaydedilsin-${Date.now()}`;
  await driver.findElement(By.css('.editor-host .tiptap')).click();
  await driver.executeScript(`arguments[0].focus()`, await driver.findElement(By.css('.editor-host .tiptap')));
  await driver.actions().sendKeys(Key.END, marker).perform();
  await waitFor(async () => String(await driver.executeScript('return document.querySelector(".editor-host .tiptap").innerText')).includes(marker));
  const quit = runBinary(sandbox, ['--quit'], { KAVRAK_CIHAZ: 'yapiskan1' });
  expect((await quit.exited).code).toBe(0);
  await app!.stop();
  app = undefined;
  const pagesDir = join(sandbox.notes, 'sayfalar');
  const found = readdirSync(pagesDir).some((id) =>
    readdirSync(join(pagesDir, id)).some((file) => readFileSync(join(pagesDir, id, file)).includes(Buffer.from(marker))),
  );
  expect(found).toBe(true);
});

it('stacks new notes 22 pixels apart, stops a dragged note at the top, and removes a blank text box', async () => {
  for (let i = 0; i < 3; i++) await driver.findElement(toolbarButton('Post-it ekle')).click();
  await waitFor(async () => (await drawnStickies()).length === 3);
  const notes = await drawnStickies();
  // Where the page's text leaves room for the first: 150 pixels high, 22 apart.
  const tops = notes.map((n) => n.top).sort((a, b) => a - b);
  expect([tops[1] - tops[0], tops[2] - tops[1]]).toEqual([172, 172]);
  expect(new Set(notes.map((n) => n.left)).size).toBe(1);

  // The top note, dragged far up: it stops at the canvas's top edge. (The later notes scrolled the canvas down.)
  await driver.executeScript('document.querySelector(".page-canvas").scrollTop = 0');
  const head = await driver.findElement(By.xpath(`//div[contains(@class,'sticky')][contains(@style,'top: ${tops[0]}px')]/div[contains(@class,'sticky__head')]`));
  await driver.actions().move({ origin: head }).press().move({ origin: head, x: 0, y: -tops[0] - 40 }).release().perform();
  await waitFor(async () => (await drawnStickies()).some((n) => n.top === 0));

  await driver.findElement(toolbarButton('Metin kutusu ekle')).click();
  await waitFor(async () => (await drawnStickies()).some((n) => n.kind === 'text'));
  const box = await driver.findElement(By.css('.sticky--text'));
  await box.findElement(labelled('Sayfa metnine çevir')).click();
  await waitFor(async () => (await toasts()).includes('Boş kutu kaldırıldı.'));
  expect((await drawnStickies()).some((n) => n.kind === 'text')).toBe(false);
});

it('the board lists a page\'s pinned notes first and never its text boxes', async () => {
  await driver.findElement(toolbarButton('Post-it ekle')).click();
  await driver.actions().sendKeys('birinci').perform();
  await driver.findElement(toolbarButton('Post-it ekle')).click();
  await driver.actions().sendKeys('ikinci').perform();
  await driver.findElement(toolbarButton('Metin kutusu ekle')).click();
  await driver.actions().sendKeys('kutu').perform();
  await waitFor(async () => (await drawnStickies()).length === 3);
  const second = await driver.findElement(By.xpath("//div[contains(@class,'sticky--note')][.//textarea[.='ikinci']]"));
  await second.findElement(labelled('Sabitle')).click();
  // The board reads what the page has saved (a save follows 700 ms after the last change).
  await waitFor(async () => (await toasts()).includes('Kaydedildi'));
  await new Promise((r) => setTimeout(r, 1500));

  await driver.findElement(By.css('button[title="Bütün post-it\'ler"]')).click();
  await waitFor(async () => (await driver.findElements(By.css('.board__note'))).length > 0);
  const texts = (await driver.executeScript(
    `return [...document.querySelectorAll('.board__note')].map((el) => el.innerText)`,
  )) as string[];
  expect(texts).toEqual(['ikinci', 'birinci']);
});

/** The drawn boxes of the sticky notes, the first block of text, and the canvas, in window coordinates. */
async function layoutOfNotes() {
  return (await driver.executeScript(
    `const box = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; };
     const canvas = document.querySelector('.page-canvas');
     return { notes: [...document.querySelectorAll('.sticky')].map(box), first: box(document.querySelector('.editor-host .tiptap > *')),
       canvas: box(canvas), canvasOverflow: canvas.scrollWidth - canvas.clientWidth, windowOverflow: document.documentElement.scrollWidth - innerWidth };`,
  )) as {
    notes: { left: number; top: number; right: number; bottom: number }[];
    first: { left: number; top: number; right: number; bottom: number };
    canvas: { left: number; top: number; right: number; bottom: number };
    canvasOverflow: number;
    windowOverflow: number;
  };
}

it('a new note covers no text beside a full-width column, and every note stays inside a narrower window', async () => {
  // The window opens at 1280 × 820 (asked for the size it has, the driver would wait for a change).
  expect(await driver.manage().window().getRect()).toMatchObject({ width: 1280, height: 820 });
  await driver.findElement(toolbarButton('Post-it ekle')).click();
  await waitFor(async () => (await drawnStickies()).length === 1);
  const wide = await layoutOfNotes();
  const [note] = wide.notes;
  const coversFirst = note.left < wide.first.right && note.right > wide.first.left && note.top < wide.first.bottom && note.bottom > wide.first.top;
  expect(coversFirst).toBe(false);

  await driver.manage().window().setRect({ width: 800, height: 600 });
  await driver.findElement(toolbarButton('Post-it ekle')).click();
  await waitFor(async () => (await drawnStickies()).length === 2);
  await new Promise((r) => setTimeout(r, 300));
  const narrow = await layoutOfNotes();
  for (const drawn of narrow.notes) {
    expect(drawn.left).toBeGreaterThanOrEqual(narrow.canvas.left);
    expect(drawn.right).toBeLessThanOrEqual(narrow.canvas.right);
  }
  expect(narrow.canvasOverflow).toBe(0);
  expect(narrow.windowOverflow).toBe(0);
});
