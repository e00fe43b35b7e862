// The application window in the real program: notebooks, sections and topics made through the
// menus and dialogs, typing, reloading, dragging pages, search, trash, history, the folder dialog
// and the theme across a restart. Screenshots of both themes go to VELINTO_SCREENSHOTS when set.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, Key, type WebDriver, type WebElement } from 'selenium-webdriver';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { Sandbox, startApp, type RunningApp } from './harness';
import { button, findWhenPresent, labelled, topicRow, waitFor, xpathText } from './locators';

let sandbox: Sandbox;
let app: RunningApp;
let driver: WebDriver;

const screenshots = process.env.VELINTO_SCREENSHOTS;

async function start(): Promise<void> {
  // KAVRAK_KAYIT makes the shell save exported files into this folder without asking.
  app = await startApp(sandbox, { KAVRAK_CIHAZ: 'ekran1', KAVRAK_KAYIT: join(sandbox.root, 'kayit') });
  driver = app.driver;
  await waitFor(async () => (await driver.findElements(By.css('nav[aria-label="Bölüm ayraçları"]'))).length > 0, 15_000);
}

beforeAll(async () => {
  sandbox = new Sandbox();
  await start();
});
// A failed step leaves a picture of the window beside the screenshots.
afterEach(async (context) => {
  if (context.task.result?.state === 'fail') await saveScreenshot(`failed-${context.task.name.slice(0, 40).replace(/\W+/g, '-')}.png`).catch(() => undefined);
});
afterAll(async () => {
  await app?.stop();
  sandbox?.remove();
});

const railTab = (name: string) => By.xpath(`//nav[@aria-label='Bölüm ayraçları']/button[.//span[${xpathText(name)}]]`);
const pageTab = (title: string) => By.xpath(`//div[@role='tablist']//button[@role='tab'][${xpathText(title)}]`);

const find = (locator: By): Promise<WebElement> => findWhenPresent(driver, locator);

async function click(locator: By): Promise<void> {
  await (await find(locator)).click();
}

async function exists(locator: By): Promise<boolean> {
  return (await driver.findElements(locator)).length > 0;
}

/** The element's rendered text (WebDriver's own text reading misses text in clipped boxes). */
async function textOf(element: WebElement): Promise<string> {
  return String(await driver.executeScript('return arguments[0].innerText', element));
}

async function bodyText(): Promise<string> {
  return String(await driver.executeScript('return document.body.innerText'));
}

/** Answers the open prompt with `text`. */
async function answerPrompt(text: string, confirm: string): Promise<void> {
  const field = await find(By.css('[role="dialog"] input.field'));
  await field.sendKeys(text);
  await click(button(confirm));
  await waitFor(async () => !(await exists(By.css('[role="dialog"]'))));
}

/** A section made through the rail's "+", waited for until it is the current one. */
async function newSection(name: string): Promise<void> {
  await click(labelled('Yeni bölüm'));
  await answerPrompt(name, 'Oluştur');
  await waitFor(async () => (await (await find(railTab(name))).getAttribute('aria-current')) === 'true');
}

/** A topic made in the current section with a title and a body, waited for until saved. */
async function newTopic(title: string, body: string): Promise<void> {
  const before = await driver.findElements(labelled('Sayfa başlığı'));
  await click(labelled('Bu bölüme yeni konu'));
  // The new page's view replaces the old one and puts the caret into its empty title.
  await waitFor(async () => {
    const active = driver.switchTo().activeElement();
    if ((await active.getAttribute('aria-label')) !== 'Sayfa başlığı' || (await active.getAttribute('value')) !== '') return false;
    return before.length === 0 || (await active.getId()) !== (await before[0].getId());
  });
  await driver.switchTo().activeElement().sendKeys(title, Key.ENTER);
  await waitFor(async () => (await driver.switchTo().activeElement().getAttribute('aria-label')) === 'Sayfa içeriği');
  await driver.switchTo().activeElement().sendKeys(body);
  await find(topicRow(title));
  await waitForSaved();
}

/** Until the open page's edits are written and its title sent. */
async function waitForSaved(): Promise<void> {
  await waitFor(async () => /Kaydedildi \d\d:\d\d/.test(await textOf(await find(By.css('.statusbar')))), 10_000);
  await new Promise((r) => setTimeout(r, 600)); // the title goes 450 ms after the last keystroke
}

/** Drags `source` over `target` at the given share of its height and drops it there, as the browser would. */
async function drag(source: WebElement, target: WebElement, share = 0.5): Promise<void> {
  await driver.executeScript(
    `const [source, target, share] = arguments;
     const transfer = new DataTransfer();
     const fire = (element, type, x, y) => element.dispatchEvent(
       new DragEvent(type, { bubbles: true, cancelable: true, clientX: x, clientY: y, dataTransfer: transfer }));
     const from = source.getBoundingClientRect();
     const to = target.getBoundingClientRect();
     const x = to.left + to.width / 2, y = to.top + to.height * share;
     fire(source, 'dragstart', from.left + 4, from.top + 4);
     fire(target, 'dragenter', x, y);
     fire(target, 'dragover', x, y);
     fire(target, 'drop', x, y);
     fire(source, 'dragend', x, y);`,
    source,
    target,
    share,
  );
}

async function saveScreenshot(name: string): Promise<void> {
  if (!screenshots) return;
  mkdirSync(screenshots, { recursive: true });
  writeFileSync(join(screenshots, name), await driver.takeScreenshot(), 'base64');
}

describe('the window', () => {
  it('shows the welcome notebook with the title bar, rail, tree, tabs and status bar', async () => {
    expect(await driver.executeScript('return [document.title, document.documentElement.lang]')).toEqual(['Velinto', 'tr']);
    const text = await bodyText();
    for (const part of ['Defterim', 'Genel', 'Hoş geldin', 'Ana sayfa', 'Satır no: açık', 'Bu cihazda', 'Çöp kutusu']) {
      expect(text).toContain(part);
    }
    expect(await exists(By.css('[role="toolbar"][aria-label="Biçim araçları"]'))).toBe(true);
  });

  it('creates a notebook, a section and topics with a title and body, and keeps them over a reload', async () => {
    await click(By.css('.notebook-button'));
    await click(button('Yeni defter'));
    await answerPrompt('Okul', 'Oluştur');
    await waitFor(async () => (await textOf(await find(By.css('.notebook-name')))) === 'Okul');
    expect(await bodyText()).toContain('Henüz bölüm yok');

    await newSection('Matematik');
    await newSection('Fizik');
    await click(railTab('Matematik'));
    await find(By.xpath(`//aside[@aria-label='Matematik bölümünün konuları']`));

    await newTopic('Türev', 'Limitler ve türev kuralları');
    await newTopic('İntegral', 'Alan hesabı');
    await newTopic('Alıştırmalar', 'Çözülecek sorular');

    await driver.navigate().refresh();
    await find(topicRow('Türev'));
    await click(topicRow('Türev'));
    await waitFor(async () => (await textOf(await find(By.css('.tiptap')))).includes('Limitler ve türev kuralları'));
    expect(await (await find(labelled('Sayfa başlığı'))).getAttribute('value')).toBe('Türev');
    expect(await textOf(await find(By.css('.statusbar')))).toContain('Matematik › Türev');
    await saveScreenshot('screens-light.png');
  });

  it('drags a topic into another topic, and a topic onto another section tab', async () => {
    // Into the middle of a row: the page becomes the topic's first page (a tab).
    await drag(await find(topicRow('Alıştırmalar')), await find(topicRow('Türev')), 0.5);
    await waitFor(async () => !(await exists(topicRow('Alıştırmalar'))));
    await click(topicRow('Türev'));
    await find(pageTab('Alıştırmalar'));
    expect(await (await find(topicRow('Türev'))).getAttribute('title')).toBe('Türev (1 sayfa)');

    // Onto a section tab: the page becomes a topic of that section.
    await drag(await find(topicRow('İntegral')), await find(railTab('Fizik')));
    await waitFor(async () => !(await exists(topicRow('İntegral'))));
    await click(railTab('Fizik'));
    await find(topicRow('İntegral'));
    await click(railTab('Matematik'));
    await find(topicRow('Türev'));
  });

  it('finds a page through the search with the text around the match', async () => {
    await driver.findElement(By.css('body')).sendKeys(Key.chord(Key.CONTROL, 'k'));
    const field = await find(By.css('[role="dialog"] input'));
    await field.sendKeys('kuralları');
    await waitFor(async () => (await exists(By.css('.search-result'))) && (await textOf(await find(By.css('.search-result')))).includes('Türev'));
    const result = await textOf(await find(By.css('.search-result')));
    expect(result).toContain('metinde');
    expect(result).toContain('Limitler ve türev kuralları');
    await field.sendKeys(Key.ESCAPE);
    await waitFor(async () => !(await exists(By.css('[role="dialog"]'))));
  });

  it('deletes a topic to the trash and restores it from there', async () => {
    await (await find(topicRow('Türev'))).click();
    await click(labelled('Seçenekler: Türev'));
    await click(button('Konuyu sil'));
    const dialog = await find(By.css('[role="dialog"]'));
    expect(await textOf(dialog)).toContain('"Türev" ve sayfaları çöp kutusuna taşınır. Çöp kutusundan geri alabilirsin.');
    await click(By.xpath(`//div[@role='dialog']//button[${xpathText('Konuyu sil')}]`));
    await waitFor(async () => !(await exists(topicRow('Türev'))));

    await click(By.xpath(`//div[contains(@class,'tree-foot')]/button`));
    await find(By.xpath(`//div[@role='dialog']//*[${xpathText('Türev')}]`));
    await click(By.xpath(`//div[@role='dialog']//li[.//*[${xpathText('Türev')}]]//button[${xpathText('Geri al')}]`));
    await waitFor(async () => (await bodyText()).includes('Sayfa geri alındı.'));
    await click(labelled('Kapat'));
    await waitFor(async () => !(await exists(By.css('[role="dialog"]'))));
    await find(topicRow('Türev'));
  });

  it('restores an earlier copy of a page from its history', async () => {
    await click(topicRow('Türev'));
    await click(By.xpath(`//div[@role='tablist']//button[@role='tab'][${xpathText('Ana sayfa')}]`));
    const editor = await find(By.css('.tiptap'));
    await waitFor(async () => (await textOf(editor)).includes('Limitler'));
    await editor.click();
    await driver.switchTo().activeElement().sendKeys(Key.END);
    await driver.switchTo().activeElement().sendKeys(' Sonradan eklenen cümle');
    await waitForSaved();
    await waitFor(async () => (await textOf(editor)).includes('Sonradan eklenen'));

    await click(labelled('Sayfa işlemleri'));
    await click(button('Sayfa geçmişi'));
    await click(button('Bu kopyaya dön'));
    await click(By.xpath(`//div[@role='dialog']//button[${xpathText('Bu kopyaya dön')}]`));
    await waitFor(async () => !(await textOf(await find(By.css('.tiptap')))).includes('Sonradan eklenen'), 10_000);
    expect(await textOf(await find(By.css('.tiptap')))).toContain('Limitler ve türev kuralları');
  });

  it('saves the open page as Markdown through the shell', async () => {
    await click(labelled('Sayfa işlemleri'));
    await click(button('Markdown olarak indir'));
    const saved = join(sandbox.root, 'kayit', 'Türev.md');
    await waitFor(async () => (await bodyText()).includes(`Kaydedildi: ${saved}`));
    expect(readFileSync(saved, 'utf8')).toBe('# Türev\n\nLimitler ve türev kuralları\n');
  });

  it('shows the outside folder and the page count in the folder dialog', async () => {
    await click(labelled('Ayarlar ve hesap'));
    await click(button('Notların klasörü…'));
    const dialog = await find(By.css('[role="dialog"]'));
    await waitFor(async () => /\d+ sayfa, \d+ resim/.test(await textOf(dialog)));
    const text = await textOf(dialog);
    expect(text).toContain(sandbox.notes);
    // Welcome page plus the three topics made above.
    expect(text).toMatch(/\b4 sayfa, 0 resim/);
    await click(labelled('Kapat'));
  });

  it('keeps the dark theme across a restart of the program', async () => {
    await click(button('Koyu'));
    expect(await driver.executeScript('return document.documentElement.dataset.theme')).toBe('dark');
    await app.stop();
    await start();
    expect(await driver.executeScript('return document.documentElement.dataset.theme')).toBe('dark');
    expect(await (await find(button('Koyu'))).getAttribute('aria-pressed')).toBe('true');
    await click(topicRow('Türev'));
    await find(By.css('.tiptap'));
    await new Promise((r) => setTimeout(r, 500));
    await saveScreenshot('screens-dark.png');
    await click(button('Açık'));
    expect(await driver.executeScript('return document.documentElement.dataset.theme')).toBe('light');
  });
});
