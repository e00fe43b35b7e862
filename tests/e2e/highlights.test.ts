// The highlights list in the real program: opened from the toolbar on the welcome page, its
// entry selects the highlighted words in the page.
import { By } from 'selenium-webdriver';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { Sandbox, startApp, type RunningApp } from './harness';
import { findWhenPresent, labelled, waitFor } from './locators';

const HIGHLIGHTED = 'Yazdıkların kendiliğinden bu cihaza kaydedilir';

let sandbox: Sandbox;
let app: RunningApp;

beforeAll(async () => {
  sandbox = new Sandbox();
  app = await startApp(sandbox, { KAVRAK_CIHAZ: 'fosfor1' });
});
afterAll(async () => {
  await app?.stop();
  sandbox?.remove();
});

it('lists the welcome page’s highlight, and choosing it selects those words in the page', async () => {
  const { driver } = app;
  await findWhenPresent(driver, By.css('.editor-host .tiptap[contenteditable="true"]'), 20_000);
  await (await findWhenPresent(driver, labelled('Fosforlu işaretlenenleri listele'))).click();
  const dialog = await findWhenPresent(driver, By.css('[role="dialog"]'));
  expect(await dialog.findElement(By.css('h2')).getText()).toBe('Fosforlu işaretlenenler');
  const entries = await dialog.findElements(By.css('li mark'));
  expect(await Promise.all(entries.map((entry) => entry.getText()))).toEqual([HIGHLIGHTED]);

  await entries[0].click();
  await waitFor(async () => (await driver.findElements(By.css('[role="dialog"]'))).length === 0, 5000, 'the list to close');
  await waitFor(async () => (await driver.executeScript('return window.getSelection().toString()')) === HIGHLIGHTED, 5000, 'the highlight to be selected');
  const focusedInEditor = await driver.executeScript('return document.activeElement?.closest(".editor-host") !== null');
  expect(focusedInEditor).toBe(true);
});
