// Drawings in the real program: the whiteboard opened from the toolbar (loaded only then, its
// fonts served by the program), a rectangle drawn with the pointer, saved into the page as a PNG
// in the notes folder that carries the editable scene, and opened again by a double click with
// that scene on the canvas; Mermaid text pasted as plain text. Screenshots of the drawing window
// and the page go to VELINTO_SCREENSHOTS when set.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';
import { By, type WebDriver, type WebElement } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Sandbox, startApp, type RunningApp } from './harness';
import { button, findWhenPresent, labelled, waitFor } from './locators';

let sandbox: Sandbox;
let app: RunningApp;
let driver: WebDriver;

beforeAll(async () => {
  sandbox = new Sandbox();
  app = await startApp(sandbox, { KAVRAK_CIHAZ: 'cizim1' });
  driver = app.driver;
  await findWhenPresent(driver, By.css('.editor-host .tiptap[contenteditable="true"]'), 20_000);
});
afterAll(async () => {
  await app?.stop();
  sandbox?.remove();
});

const SCENE_KEYWORD = 'application/vnd.excalidraw+json';
const drawingWindow = labelled('Çizim');
const canvas = By.css('.drawing-window canvas.excalidraw__canvas.interactive');

/** The text chunks of a PNG, keyword → text. */
function pngTexts(png: Buffer): Map<string, string> {
  expect(png.subarray(0, 8).toString('latin1')).toBe('\x89PNG\r\n\x1a\n');
  const texts = new Map<string, string>();
  for (let at = 8; at + 8 <= png.length; ) {
    const length = png.readUInt32BE(at);
    const type = png.subarray(at + 4, at + 8).toString('latin1');
    if (type === 'tEXt') {
      const data = png.subarray(at + 8, at + 8 + length).toString('latin1');
      const split = data.indexOf('\0');
      texts.set(data.slice(0, split), data.slice(split + 1));
    }
    at += 12 + length;
  }
  return texts;
}

/** The scene a drawing's PNG carries, as the whiteboard wrote it (deflated text in a byte string). */
function sceneOf(png: Buffer): { type: string; elements: { id: string; type: string; isDeleted: boolean; text?: string }[] } {
  const chunk = pngTexts(png).get(SCENE_KEYWORD);
  expect(chunk, 'the scene chunk').toBeDefined();
  const envelope = JSON.parse(chunk!) as { encoding: string; compressed: boolean; encoded: string };
  const text = envelope.compressed ? inflateSync(Buffer.from(envelope.encoded, 'latin1')).toString('utf8') : envelope.encoded;
  return JSON.parse(text);
}

/** The picture file in the notes folder behind a page image's `src`. */
function pictureFile(src: string): Buffer {
  const id = /\/api\/files\/([0-9a-f-]{36})$/.exec(src)?.[1];
  expect(id, src).toBeDefined();
  const path = join(sandbox.notes, 'resimler', `${id}.png`);
  expect(existsSync(path), path).toBe(true);
  return readFileSync(path);
}

async function saveScreenshot(name: string): Promise<void> {
  const folder = process.env.VELINTO_SCREENSHOTS;
  if (!folder) return;
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, name), await driver.takeScreenshot(), 'base64');
}

async function drawings(): Promise<WebElement[]> {
  return driver.findElements(By.css('.editor-host .tiptap img[data-drawing]'));
}

/** Whether the whiteboard's module has run (it registers its font faces) and its style sheet is in. */
async function whiteboardLoaded(): Promise<{ faces: boolean; styles: boolean }> {
  return (await driver.executeScript(
    `return {
       faces: [...document.fonts].some((face) => face.family.replace(/"/g, '') === 'Excalifont'),
       styles: document.querySelector('link[rel="stylesheet"][href*="DrawingEditor"]') !== null,
     }`,
  )) as { faces: boolean; styles: boolean };
}

async function waitUntilUsable(): Promise<void> {
  await findWhenPresent(driver, canvas, 30_000);
  await waitFor(async () => (await driver.findElement(button('Kaydet')).getAttribute('disabled')) === null, 15_000, 'Kaydet to be enabled');
}

async function save(): Promise<void> {
  await driver.findElement(button('Kaydet')).click();
  await waitFor(async () => (await driver.findElements(drawingWindow)).length === 0, 15_000, 'the drawing window to close');
}

describe('drawings', () => {
  let firstSrc = '';
  let rectangleId = '';

  it('opens the whiteboard from the toolbar, loading it and its fonts only then', async () => {
    expect(await whiteboardLoaded()).toEqual({ faces: false, styles: false });
    // Whatever the whiteboard tries that the page's policy forbids (a font or script from the
    // network, an inline script, a worker from elsewhere) is collected and must stay none.
    await driver.executeScript(
      `window.__refused = [];
       document.addEventListener('securitypolicyviolation', (e) => window.__refused.push(e.violatedDirective + ' ' + e.blockedURI));`,
    );

    await driver.findElement(button('Çizim')).click();
    await waitUntilUsable();
    expect(await driver.findElement(By.css('.drawing-hint')).getText()).toBe('Bitince Kaydet’e bas; çizim sayfaya eklenir.');
    expect(await whiteboardLoaded()).toEqual({ faces: true, styles: true });

    // The whiteboard's hand-drawn face loads: with no network and a policy that allows fonts
    // only from the program, it can only have come from the program's /excalidraw/fonts/.
    const loaded = (await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       document.fonts.load('20px Excalifont', 'Aa').then((faces) => done(faces.map((face) => face.status)), (e) => done(String(e)));`,
    )) as string[];
    expect(loaded.length).toBeGreaterThan(0);
    expect(loaded.every((status) => status === 'loaded')).toBe(true);
  });

  it('saves a rectangle drawn with the pointer as a picture carrying its scene', async () => {
    await driver.executeScript('document.querySelector(\'[data-testid="toolbar-rectangle"]\').click()');
    const board = await driver.findElement(canvas);
    await driver.actions().move({ origin: board, x: -150, y: -80 }).press().move({ origin: board, x: 60, y: 50, duration: 200 }).release().perform();
    await saveScreenshot('drawing-window.png');
    await save();
    await saveScreenshot('drawing-in-page.png');

    const [image] = await drawings();
    expect(image).toBeDefined();
    firstSrc = String(await image.getAttribute('src'));
    expect(await image.getAttribute('alt')).toBe('Çizim');
    const scene = sceneOf(pictureFile(firstSrc));
    const rectangles = scene.elements.filter((element) => element.type === 'rectangle' && !element.isDeleted);
    expect(rectangles).toHaveLength(1);
    rectangleId = rectangles[0].id;
  });

  it('opens the drawing again by a double click, with its scene on the canvas', async () => {
    const [image] = await drawings();
    await driver.actions().doubleClick(image).perform();
    await waitUntilUsable();
    expect(await driver.findElement(By.css('.drawing-hint')).getText()).toBe('Kaydet’e basınca sayfadaki çizim güncellenir.');

    // Saved untouched, the drawing holds the same rectangle: an empty canvas would have removed it.
    await save();
    const after = await drawings();
    expect(after).toHaveLength(1);
    const src = String(await after[0].getAttribute('src'));
    expect(src).not.toBe(firstSrc);
    const ids = sceneOf(pictureFile(src)).elements.filter((element) => !element.isDeleted).map((element) => element.id);
    expect(ids).toEqual([rectangleId]);
    expect(await driver.executeScript('return window.__refused')).toEqual([]);
    expect(await driver.executeScript('return document.documentElement.lang')).toBe('tr');
  });

  it('pastes a Mermaid flowchart onto the canvas as plain text: the program carries no converter', async () => {
    const before = await Promise.all((await drawings()).map((image) => image.getAttribute('src')));
    await driver.findElement(button('Çizim')).click();
    await waitUntilUsable();
    const board = await driver.findElement(canvas);
    await driver.actions().move({ origin: board }).click().perform();
    await driver.executeScript(
      `const data = new DataTransfer();
       data.setData('text/plain', arguments[0]);
       document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));`,
      'flowchart TD\n  A[Başla] --> B[Bitir]',
    );
    await waitFor(async () => Number(await driver.executeScript('return document.querySelectorAll(".drawing-window .App-menu__left").length')) > 0, 10_000, 'the pasted text to be selected');
    await save();

    const added: string[] = [];
    for (const image of await drawings()) {
      const src = String(await image.getAttribute('src'));
      if (!before.includes(src)) added.push(src);
    }
    expect(added).toHaveLength(1);
    const elements = sceneOf(pictureFile(added[0])).elements.filter((element) => !element.isDeleted);
    expect(elements.length).toBeGreaterThan(0);
    expect(new Set(elements.map((element) => element.type))).toEqual(new Set(['text']));
    expect(elements.map((element) => element.text).join('\n')).toContain('flowchart TD');
  });
});
