// The main screens of the real program at several window sizes and in both themes, measured from
// the page itself: nothing wider than the window, no title-bar button cut off, nothing outside
// the window, the toolbar on one row; at the smallest size the editor is on screen and takes
// typing. Screenshots go to VELINTO_SCREENSHOTS when set.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, Key, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { Sandbox, startApp, type RunningApp } from './harness';
import { findWhenPresent, waitFor } from './locators';

let sandbox: Sandbox;
let app: RunningApp;
let driver: WebDriver;

beforeAll(async () => {
  sandbox = new Sandbox();
  app = await startApp(sandbox, { KAVRAK_CIHAZ: 'boyut1' });
  driver = app.driver;
  await findWhenPresent(driver, By.css('.editor-host .tiptap[contenteditable="true"]'), 20_000);
});
afterAll(async () => {
  await app?.stop();
  sandbox?.remove();
});

interface Layout {
  width: number;
  height: number;
  overflowX: number;
  /** Visible elements of the main screens that stick out of the window. */
  outside: string[];
  /** Title-bar controls whose box is cut by the bar or whose content is cut inside them. */
  cutButtons: string[];
  /** 1 when the toolbar's controls share one row, else 2. */
  toolbarRows: number;
  editor: { left: number; top: number; right: number; bottom: number };
}

/** Measures the window's layout from the DOM. */
const measure = () =>
  driver.executeScript(`
    const width = innerWidth, height = innerHeight;
    const name = (e) => (e.getAttribute('aria-label') || e.getAttribute('title') || e.className || e.tagName).toString().slice(0, 60);
    const visible = (e) => { const s = getComputedStyle(e); const r = e.getBoundingClientRect(); return s.visibility !== 'hidden' && s.display !== 'none' && r.width > 0 && r.height > 0; };
    const outside = [];
    for (const e of document.querySelectorAll('.titlebar *, .toolbars *, .statusbar *, .page-head *, .find-bar *, .section-rail, .tree-panel, .page-tabs')) {
      if (!visible(e) || e.closest('.visually-hidden, .titlebar-label, .tool-text-label')) continue;
      const r = e.getBoundingClientRect();
      if (r.left < -0.5 || r.top < -0.5 || r.right > width + 0.5 || r.bottom > height + 0.5) outside.push(name(e));
    }
    const bar = document.querySelector('.titlebar').getBoundingClientRect();
    const cutButtons = [];
    for (const b of document.querySelectorAll('.titlebar button')) {
      if (!visible(b)) continue;
      const r = b.getBoundingClientRect();
      if (r.left < bar.left - 0.5 || r.right > bar.right + 0.5 || b.scrollWidth > b.clientWidth + 1) cutButtons.push(name(b));
    }
    const tools = [...document.querySelectorAll('.toolbar[aria-label="Biçim araçları"] > *')].filter(visible);
    // One row: every control's middle at the same height (they are centred on the row).
    const middles = tools.map((t) => { const r = t.getBoundingClientRect(); return (r.top + r.bottom) / 2; });
    const rows = Math.max(...middles) - Math.min(...middles) < 10 ? 1 : 2;
    const editor = document.querySelector('.editor-host .tiptap').getBoundingClientRect();
    return { width, height, overflowX: document.documentElement.scrollWidth - width, outside, cutButtons, toolbarRows: rows,
      editor: { left: editor.left, top: editor.top, right: editor.right, bottom: editor.bottom } };
  `) as Promise<Layout>;

async function setTheme(theme: 'Açık' | 'Koyu'): Promise<void> {
  await driver.executeScript(
    `[...document.querySelectorAll('.theme-switch button')].find((b) => b.textContent.trim() === arguments[0]).click()`,
    theme,
  );
}

async function resize(width: number, height: number): Promise<void> {
  // Asked for the size it has, the driver would wait for a change that never comes.
  const now = await driver.manage().window().getRect();
  if (now.width !== width || now.height !== height) await driver.manage().window().setRect({ width, height });
  await waitFor(async () => (await driver.executeScript('return innerWidth')) === width, 5000, `a window ${width} wide`);
  await new Promise((r) => setTimeout(r, 400));
}

async function screenshot(name: string): Promise<void> {
  const folder = process.env.VELINTO_SCREENSHOTS;
  if (!folder) return;
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, name), await driver.takeScreenshot(), 'base64');
}

it.each([
  [1280, 820],
  [800, 600],
])('at %i × %i, in both themes, nothing overflows, no title-bar button is cut and the toolbar keeps one row', async (width, height) => {
  await resize(width, height);
  for (const theme of ['Açık', 'Koyu'] as const) {
    await setTheme(theme);
    await screenshot(`boyut-${width}x${height}-${theme === 'Açık' ? 'acik' : 'koyu'}.png`);
    const layout = await measure();
    expect(layout.overflowX).toBe(0);
    expect(layout.outside).toEqual([]);
    expect(layout.cutButtons).toEqual([]);
    expect(layout.toolbarRows).toBe(1);
    expect(layout.editor.left).toBeGreaterThanOrEqual(0);
    expect(layout.editor.right).toBeLessThanOrEqual(width);
  }
  await setTheme('Açık');
});

it('at the 440 × 520 minimum the editor is on screen and typing reaches it; the panels open over it from the title bar', async () => {
  await resize(440, 520);
  const layout = await measure();
  expect(layout.overflowX).toBe(0);
  expect(layout.cutButtons).toEqual([]);
  expect(layout.outside).toEqual([]);
  expect(layout.editor.left).toBeGreaterThanOrEqual(0);
  expect(layout.editor.right).toBeLessThanOrEqual(440);
  expect(layout.editor.top).toBeLessThan(520);

  const editor = await driver.findElement(By.css('.editor-host .tiptap'));
  await editor.click();
  await driver.actions().keyDown(Key.CONTROL).sendKeys(Key.END).keyUp(Key.CONTROL).sendKeys(' dar pencere').perform();
  await waitFor(async () => String(await driver.executeScript('return arguments[0].innerText', editor)).includes('dar pencere'), 5000, 'the typed text');

  // The tree lives in an overlay now; choosing a topic there closes it.
  expect(await driver.findElements(By.css('.tree-panel'))).toHaveLength(0);
  await driver.findElement(By.css('button[aria-label="Defter ağacını aç ya da kapat"]')).click();
  const row = await findWhenPresent(driver, By.css('.panels-overlay .topic-open'));
  await screenshot('boyut-440x520-paneller.png');
  await row.click();
  await waitFor(async () => (await driver.findElements(By.css('.panels-overlay'))).length === 0, 5000, 'the overlay to close');
});
