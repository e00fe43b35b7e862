// An image in the page of the real program, resized by its corner handle with the pointer: the
// handle can be seen and grabbed, the aspect ratio stays, the size stops at 60 × 40, and the
// page still holds one image afterwards.
import { By, Origin, type WebDriver, type WebElement } from 'selenium-webdriver';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { Sandbox, startApp, type RunningApp } from './harness';
import { findWhenPresent, waitFor } from './locators';

let sandbox: Sandbox;
let app: RunningApp;
let driver: WebDriver;

beforeAll(async () => {
  sandbox = new Sandbox();
  app = await startApp(sandbox, { KAVRAK_CIHAZ: 'resim1' });
  driver = app.driver;
  await findWhenPresent(driver, By.css('.editor-host .tiptap[contenteditable="true"]'), 20_000);
});
afterAll(async () => {
  await app?.stop();
  sandbox?.remove();
});

interface ImageNode {
  src: string;
  width: number | null;
  height: number | null;
}

const imageNodes = async () =>
  (await driver.executeScript(
    `const nodes = [];
     document.querySelector('.editor-host .tiptap').editor.state.doc.descendants((node) => {
       if (node.type.name === 'image') nodes.push({ src: node.attrs.src, width: node.attrs.width, height: node.attrs.height });
     });
     return nodes;`,
  )) as ImageNode[];

/** Pastes a 300 × 200 picture into the page, as the clipboard would bring it. */
async function pastePicture(): Promise<void> {
  await driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const editor = document.querySelector('.editor-host .tiptap').editor;
     editor.commands.setContent({ type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'text', text: 'Resmin üstü' }] }] });
     editor.commands.focus('end');
     const canvas = document.createElement('canvas');
     canvas.width = 300;
     canvas.height = 200;
     const context = canvas.getContext('2d');
     context.fillStyle = '#2563eb';
     context.fillRect(0, 0, 300, 200);
     canvas.toBlob((blob) => {
       const transfer = new DataTransfer();
       transfer.items.add(new File([blob], 'resim.png', { type: 'image/png' }));
       editor.view.dom.dispatchEvent(new ClipboardEvent('paste', { clipboardData: transfer, bubbles: true, cancelable: true }));
       done();
     }, 'image/png');`,
  );
  await waitFor(async () => (await imageNodes()).length === 1, 10_000, 'the pasted image');
  await waitFor(
    async () => Boolean(await driver.executeScript(`const img = document.querySelector('.editor-host .tiptap img'); return img && img.complete && img.naturalWidth > 0`)),
    10_000,
    'the image to load',
  );
}

const box = (element: WebElement) =>
  driver.executeScript(
    `const r = arguments[0].getBoundingClientRect(); const s = getComputedStyle(arguments[0]);
     return { x: r.left, y: r.top, width: r.width, height: r.height, opacity: Number(s.opacity), cursor: s.cursor };`,
    element,
  ) as Promise<{ x: number; y: number; width: number; height: number; opacity: number; cursor: string }>;

/** Presses the bottom-right handle and lets go with the pointer at `(dx, dy)` from where it was pressed, kept inside the window. */
async function dragCorner(dx: number, dy: number): Promise<void> {
  const image = await driver.findElement(By.css('.editor-host .tiptap img'));
  await driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', image);
  await driver.actions().move({ origin: image }).perform();
  const handle = await driver.findElement(By.css('.editor-host .tiptap [data-resize-handle="bottom-right"]'));
  const at = await box(handle);
  const x = Math.round(at.x + at.width / 2);
  const y = Math.round(at.y + at.height / 2);
  const toX = Math.max(1, x + dx);
  const toY = Math.max(1, y + dy);
  await driver
    .actions()
    .move({ origin: Origin.VIEWPORT, x, y })
    .press()
    .move({ origin: Origin.VIEWPORT, x: Math.round((x + toX) / 2), y: Math.round((y + toY) / 2) })
    .move({ origin: Origin.VIEWPORT, x: toX, y: toY })
    .release()
    .perform();
}

it('the corner handle shows, resizes with the ratio kept down to 60 × 40, and never copies the image', async () => {
  await pastePicture();
  const [pasted] = await imageNodes();

  const image = await driver.findElement(By.css('.editor-host .tiptap img'));
  await driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', image);
  await driver.actions().move({ origin: image }).perform();
  const handle = await driver.findElement(By.css('.editor-host .tiptap [data-resize-handle="bottom-right"]'));
  await waitFor(async () => (await box(handle)).opacity === 1, 3000, 'the handle to show');
  const shown = await box(handle);
  expect(shown.width).toBeGreaterThanOrEqual(10);
  expect(shown.height).toBeGreaterThanOrEqual(10);
  expect(shown.cursor).toBe('nwse-resize');

  const start = await box(image);
  await dragCorner(-90, -20);
  await waitFor(async () => (await imageNodes())[0]?.width !== null, 5000, 'the new size to be stored');
  let [node] = await imageNodes();
  expect(node.width).toBeLessThan(start.width);
  expect(node.width! / node.height!).toBeCloseTo(1.5, 1);

  await dragCorner(-1000, -1000);
  await waitFor(async () => (await imageNodes())[0]?.width === 60, 5000, 'the smallest size');
  [node] = await imageNodes();
  expect(node).toEqual({ src: pasted.src, width: 60, height: 40 });
  expect(await driver.findElements(By.css('.editor-host .tiptap img'))).toHaveLength(1);
});
