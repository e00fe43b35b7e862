// The find bar in the real program, driven by keys and clicks: the query is what was typed,
// replacing touches only the hits shown, and neither reopening nor closing the bar leaves a
// selection in the page that the next keys would overwrite.
import { By, Key, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, beforeEach, expect, it } from 'vitest';
import { Sandbox, startApp, type RunningApp } from './harness';
import { button, findWhenPresent, waitFor } from './locators';

let sandbox: Sandbox;
let app: RunningApp;
let driver: WebDriver;

const TEXT = 'İstanbul ve ISTANBUL; ılık bir akşam.';

beforeAll(async () => {
  sandbox = new Sandbox();
  app = await startApp(sandbox, { KAVRAK_CIHAZ: 'bul1' });
  driver = app.driver;
  await findWhenPresent(driver, By.css('.editor-host .tiptap[contenteditable="true"]'), 20_000);
});
afterAll(async () => {
  await app?.stop();
  sandbox?.remove();
});

// Every test starts on a page holding only TEXT, with the find bar closed.
beforeEach(async () => {
  if ((await driver.findElements(By.css('.find-bar'))).length > 0) {
    await driver.findElement(By.css('button[aria-label="Aramayı kapat"]')).click();
  }
  await driver.executeScript(
    `document.querySelector('.editor-host .tiptap').editor.commands.setContent({ type: 'doc', content: [
       { type: 'paragraph', content: [{ type: 'text', text: arguments[0] }] }] })`,
    TEXT,
  );
});

const pageText = async () => String(await driver.executeScript('return document.querySelector(".editor-host .tiptap").editor.state.doc.textContent'));
const active = () => driver.switchTo().activeElement();
const findField = By.css('input[aria-label="Sayfada bul"]');

async function press(...keys: string[]): Promise<void> {
  await driver.actions().sendKeys(...keys).perform();
}
async function withCtrl(key: string): Promise<void> {
  await driver.actions().keyDown(Key.CONTROL).sendKeys(key).keyUp(Key.CONTROL).perform();
}
/** Ctrl+A, then `text`, in whatever has the focus. */
async function retype(text: string): Promise<void> {
  await withCtrl('a');
  await press(text);
}

/** Opens the bar with Ctrl+F from the page, searches `query` and steps to its first hit with Enter (which selects it in the page). */
async function searchAndStep(query: string): Promise<void> {
  await driver.findElement(By.css('.editor-host .tiptap')).click();
  await withCtrl('f');
  await findWhenPresent(driver, findField);
  await waitFor(async () => (await active().getAttribute('aria-label')) === 'Sayfada bul', 5000, 'the find field to have focus');
  await retype(query);
  await press(Key.ENTER);
  await waitFor(async () => (await driver.findElements(By.css('.find-hit.current'))).length > 0, 5000, 'a current hit');
}

it('Ctrl+H keeps the query typed after stepping to an older hit, and replacing touches only the hits shown', async () => {
  await searchAndStep('istanbul');
  await retype('ılık');
  await withCtrl('h');
  const replaceField = await findWhenPresent(driver, By.css('input[aria-label="Şununla değiştir"]'));
  expect(await driver.findElement(findField).getAttribute('value')).toBe('ılık');
  expect(await driver.findElements(By.css('.find-hit'))).toHaveLength(1);

  await replaceField.click();
  await press('serin');
  await driver.findElement(button('Değiştir')).click();
  await waitFor(async () => (await pageText()).includes('serin'), 5000, 'the replacement');
  expect(await pageText()).toBe('İstanbul ve ISTANBUL; serin bir akşam.');

  // "All" with the query changed again: only what the new query finds.
  await driver.findElement(findField).click();
  await retype('ISTANBUL');
  await driver.findElement(button('Tümünü')).click();
  await waitFor(async () => String(await driver.executeScript('return document.body.innerText')).includes('2 yer değiştirildi.'), 5000, 'the toast');
  expect(await pageText()).toBe('serin ve serin; serin bir akşam.');
});

it('the magnifier and Ctrl+F on an open bar keep the focus in its field; closing leaves the caret after the hit', async () => {
  await searchAndStep('ılık');
  for (const reopen of [() => driver.findElement(By.css('button[aria-label="Sayfada bul"]')).click(), () => withCtrl('f')]) {
    await reopen();
    await new Promise((r) => setTimeout(r, 300)); // a focus given one frame late would show by now
    expect(await active().getAttribute('aria-label')).toBe('Sayfada bul');
    await retype('x');
    expect(await pageText()).toBe(TEXT);
    expect(await driver.findElement(findField).getAttribute('value')).toBe('x');
    await retype('ılık');
    await driver.findElement(button('Sonraki')).click();
  }

  await driver.findElement(findField).click();
  await press(Key.ESCAPE);
  await waitFor(async () => (await driver.findElements(By.css('.find-bar'))).length === 0, 5000, 'the bar to close');
  await waitFor(async () => (await active().getAttribute('aria-label')) === 'Sayfa içeriği', 5000, 'the page to have focus');
  await press('!');
  expect(await pageText()).toBe('İstanbul ve ISTANBUL; ılık! bir akşam.');
});
