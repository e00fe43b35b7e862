// Backups in the real program: the archive of every notebook saved through the backup dialog
// (the shell writes it into the test folder without asking), then read back through the restore
// dialog as a new notebook that holds the same pages.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { By, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Sandbox, startApp, type RunningApp } from './harness';

let sandbox: Sandbox;
let app: RunningApp;
let driver: WebDriver;

beforeAll(async () => {
  sandbox = new Sandbox();
  app = await startApp(sandbox, { KAVRAK_CIHAZ: 'yedek1', KAVRAK_KAYIT: join(sandbox.root, 'kayit') });
  driver = app.driver;
  await waitFor(async () => (await driver.findElements(By.css('nav[aria-label="Bölüm ayraçları"]'))).length > 0, 15_000);
});
afterAll(async () => {
  await app?.stop();
  sandbox?.remove();
});

async function waitFor(check: () => Promise<boolean>, timeoutMs = 10_000): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      if (await check()) return;
    } catch {
      // the element may be drawn again between finding and reading it
    }
    if (Date.now() > deadline) throw new Error('timed out');
    await new Promise((r) => setTimeout(r, 100));
  }
}

const xpathText = (text: string) => `normalize-space(.)=${JSON.stringify(text)}`;
const button = (text: string) => By.xpath(`//button[${xpathText(text)}]`);
const footerButton = (text: string) => By.xpath(`//div[contains(@class,'dialog-foot')]//button[${xpathText(text)}]`);

async function click(locator: By): Promise<void> {
  await waitFor(async () => (await driver.findElements(locator)).length > 0);
  await driver.findElement(locator).click();
}

async function bodyText(): Promise<string> {
  return String(await driver.executeScript('return document.body.innerText'));
}

async function settingsEntry(label: string): Promise<void> {
  await click(By.css('[aria-label="Ayarlar ve hesap"]'));
  await click(button(label));
}

describe('backup and restore', () => {
  let archive = '';

  it('saves the backup archive through the backup dialog', async () => {
    await settingsEntry('Yedek indir…');
    await click(footerButton('Yedeği indir'));
    await waitFor(async () => (await bodyText()).includes('Yedek kaydedildi: '), 30_000);
    const saved = /Yedek kaydedildi: (\d+) sayfa, 0 resim \((.+\.zip)\)\./.exec(await bodyText());
    expect(saved).not.toBeNull();
    archive = saved![2];
    expect(archive.startsWith(join(sandbox.root, 'kayit'))).toBe(true);
    expect(existsSync(archive)).toBe(true);
    expect(execFileSync('unzip', ['-t', archive], { encoding: 'utf8' })).toContain('No errors detected');
    expect(execFileSync('unzip', ['-Z1', archive], { encoding: 'utf8' })).toContain('sayfalar/Defterim/Genel/Hoş geldin.md');
    await click(footerButton('Kapat'));
  });

  it('restores it as a new notebook holding the same page', async () => {
    await settingsEntry('Yedekten geri yükle…');
    await waitFor(async () => (await driver.findElements(By.css('[role="dialog"] input[type="file"]'))).length > 0);
    await driver.findElement(By.css('[role="dialog"] input[type="file"]')).sendKeys(archive);
    await click(footerButton('Geri yükle'));
    await waitFor(async () => (await bodyText()).includes('Geri yüklendi: '), 30_000);
    expect(await bodyText()).toMatch(/Geri yüklendi: 1 defter, 3 bölüm ve konu, 1 sayfa, 0 resim\. Yeni defter: Defterim \(yedek \d+ \S+\)\./);
    await click(footerButton('Kapat'));

    const notebookName = async () => String(await driver.executeScript("return document.querySelector('.notebook-name').textContent"));
    const name = await notebookName();
    expect(name).toMatch(/^Defterim \(yedek \d+ \S+\)$/);
    await click(By.xpath(`//li[contains(@class,'topic-row')][.//span[${xpathText('Hoş geldin')}]]`));
    await waitFor(async () => (await driver.findElements(By.css('.tiptap'))).length > 0);
    await waitFor(async () => String(await driver.executeScript("return document.querySelector('.tiptap').innerText")).includes('Burası senin defterin'));
    expect(await notebookName()).toBe(name);
  });
});
