// Deleting and making parts of the tree in the real program, through its menus: the delete toast's
// "Geri al" brings a deleted topic back from the trash, and the section menu makes a sub-section
// that pages can then be moved into.
import { By, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { Sandbox, startApp, type RunningApp } from './harness';
import { button, findWhenPresent, labelled, topicRow, waitFor, xpathText } from './locators';

let sandbox: Sandbox;
let app: RunningApp;
let driver: WebDriver;

beforeAll(async () => {
  sandbox = new Sandbox();
  app = await startApp(sandbox, { KAVRAK_CIHAZ: 'agac1' });
  driver = app.driver;
  await findWhenPresent(driver, topicRow('Hoş geldin'), 20_000);
});
afterAll(async () => {
  await app?.stop();
  sandbox?.remove();
});

const bodyText = async () => String(await driver.executeScript('return document.body.innerText'));
const exists = async (locator: By) => (await driver.findElements(locator)).length > 0;
const menuItem = (label: string) => By.xpath(`//div[@role='menu']//button[@role='menuitem'][${xpathText(label)}]`);

it('"Geri al" in the delete toast brings the deleted topic back from the trash', async () => {
  await (await findWhenPresent(driver, labelled('Seçenekler: Hoş geldin'))).click();
  await (await findWhenPresent(driver, menuItem('Konuyu sil'))).click();
  await (await findWhenPresent(driver, By.xpath(`//div[@role='dialog']//button[${xpathText('Konuyu sil')}]`))).click();
  await waitFor(async () => !(await exists(topicRow('Hoş geldin'))), 10_000, 'the topic to leave the tree');
  expect(await bodyText()).toContain('Konu çöp kutusuna taşındı.');

  await (await findWhenPresent(driver, button('Geri al'))).click();
  await findWhenPresent(driver, topicRow('Hoş geldin'), 10_000);
  await waitFor(async () => (await bodyText()).includes('Sayfa geri alındı.'), 5000, 'the toast');
  // Back from the trash, not a copy: the trash is empty again.
  await (await findWhenPresent(driver, button('Çöp kutusu'))).click();
  await waitFor(async () => (await bodyText()).includes('Çöp kutusu boş.'), 10_000, 'the empty trash');
  await (await findWhenPresent(driver, By.xpath(`//div[@role='dialog']//button[${xpathText('Kapat')}]`))).click();
});

it('"Alt bölüm ekle…" in the section menu makes a sub-section a topic can move into', async () => {
  await (await findWhenPresent(driver, By.css('button[aria-label^="Bölüm seçenekleri: "]'))).click();
  await (await findWhenPresent(driver, menuItem('Alt bölüm ekle…'))).click();
  const field = await findWhenPresent(driver, By.css('[role="dialog"] input.field'));
  await field.sendKeys('Ekler');
  await (await findWhenPresent(driver, button('Oluştur'))).click();
  await waitFor(async () => !(await exists(By.css('[role="dialog"]'))), 5000, 'the prompt to close');

  await (await findWhenPresent(driver, labelled('Seçenekler: Hoş geldin'))).click();
  await (await findWhenPresent(driver, menuItem('Başka bölüme taşı…'))).click();
  const target = await findWhenPresent(driver, By.xpath(`//button[contains(@class,'choice-sub')][.//span[${xpathText('Ekler')}]]`));
  await target.click();
  await waitFor(async () => (await bodyText()).includes('Sayfa taşındı.'), 10_000, 'the move');
  // Asked again, the move dialog names the sub-section as where the topic is.
  await (await findWhenPresent(driver, labelled('Seçenekler: Hoş geldin'))).click();
  await (await findWhenPresent(driver, menuItem('Başka bölüme taşı…'))).click();
  const here = await findWhenPresent(driver, By.xpath(`//button[contains(@class,'choice-sub')][.//span[${xpathText('Ekler')}]]`));
  expect(await here.getText()).toContain('şu an burada');
  expect(await here.isEnabled()).toBe(false);
});
