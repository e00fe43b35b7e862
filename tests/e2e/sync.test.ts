// Two devices syncing through one cloud drive in the real program: two instances with their own
// homes, device ids and notes folders, each connected to one fake Google Drive through the sync
// dialog, the sign-in completed on the fake's consent page through the shell's loopback. A page
// written on one reaches the other after "Şimdi eşitle", and a section locked on one arrives
// closed on the other.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { By, Key, type WebDriver, type WebElement } from 'selenium-webdriver';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { FakeGoogleDrive } from '../fakes/FakeGoogleDrive';
import { Sandbox, startApp, type RunningApp } from './harness';
import { button, findWhenPresent, labelled, topicRow, waitFor, xpathText } from './locators';

const PASSWORD = 'kırmızı elma ağacı';
const TITLE = 'Eşitlenen sayfa';
const BODY = 'Bu satır öbür cihaza gitmeli';

const dialogButton = (text: string) => By.xpath(`//div[@role='dialog']//button[${xpathText(text)}]`);
const fieldLabelled = (label: string) => By.xpath(`//div[@role='dialog']//input[@id=//label[${xpathText(label)}]/@for]`);
const menuItem = (text: string) => By.xpath(`//button[@role='menuitem'][${xpathText(text)}]`);
const dialogTitled = (title: string) => By.xpath(`//div[@role='dialog'][.//h2[${xpathText(title)}]]`);
const lockPanel = By.css('.lock-panel');

/** One running program and the screens it is driven through. */
class Device {
  readonly sandbox = new Sandbox();
  app!: RunningApp;

  constructor(readonly id: string) {}

  get driver(): WebDriver {
    return this.app.driver;
  }

  async start(drive: FakeGoogleDrive): Promise<void> {
    this.app = await startApp(this.sandbox, {
      KAVRAK_CIHAZ: this.id,
      // The sign-in prints the consent page's address instead of opening a browser: the test is the browser.
      KAVRAK_TARAYICI: 'yok',
      KAVRAK_BULUT: JSON.stringify(drive.registration()),
    });
    await this.find(topicRow('Hoş geldin'), 20_000);
  }

  async stop(): Promise<void> {
    await this.app?.stop();
    this.sandbox.remove();
  }

  find(locator: By, timeoutMs?: number): Promise<WebElement> {
    return findWhenPresent(this.driver, locator, timeoutMs);
  }

  async click(locator: By, timeoutMs?: number): Promise<void> {
    await (await this.find(locator, timeoutMs)).click();
  }

  async exists(locator: By): Promise<boolean> {
    return (await this.driver.findElements(locator)).length > 0;
  }

  async bodyText(): Promise<string> {
    return String(await this.driver.executeScript('return document.body.innerText'));
  }

  async typeIn(locator: By, text: string): Promise<void> {
    const field = await this.find(locator);
    await field.clear();
    await field.sendKeys(text);
  }

  /** Opens the sync dialog from the settings menu. */
  async openSyncDialog(): Promise<void> {
    if (await this.exists(dialogTitled('Drive ile eşitle'))) return;
    await this.click(labelled('Ayarlar ve hesap'));
    await this.click(menuItem('Drive ile eşitle…'));
    await this.find(dialogTitled('Drive ile eşitle'));
  }

  /**
   * Connects through the dialog: the sign-in prints the consent page's address, which the test
   * opens as the browser would, following its redirect to the shell's loopback listener.
   */
  async connect(): Promise<void> {
    await this.openSyncDialog();
    const printed = this.app.output.stdout.length;
    await this.click(dialogButton("Google Drive'a bağlan"));
    await waitFor(() => /\[kabuk\] izin adresi: (\S+)/.test(this.app.output.stdout.slice(printed)), 15_000, 'the consent address');
    const consent = /\[kabuk\] izin adresi: (\S+)/.exec(this.app.output.stdout.slice(printed))![1];
    const landing = await fetch(consent);
    expect(landing.status).toBe(200);
    expect(await landing.text()).toContain('Bu sekmeyi kapatabilirsin');
    await waitFor(async () => (await this.bodyText()).includes('Bağlı hesap: deneme@example.com (Google Drive)'), 20_000, 'the connection');
    await this.passEnded();
  }

  /** "Şimdi eşitle" in the sync dialog, until a pass that began after the click has ended. */
  async syncNow(drive: FakeGoogleDrive): Promise<void> {
    await this.openSyncDialog();
    const listed = drive.listings();
    await this.click(dialogButton('Şimdi eşitle'));
    await waitFor(() => drive.listings() > listed, 20_000, 'a pass to list the drive');
    await this.passEnded();
  }

  /** Until no pass runs: the dialog offers "Şimdi eşitle" again and tells when it last synced. */
  async passEnded(): Promise<void> {
    await waitFor(
      async () => {
        const [syncButton] = await this.driver.findElements(dialogButton('Şimdi eşitle'));
        return syncButton !== undefined && (await syncButton.isEnabled()) && (await this.bodyText()).includes('Son eşitleme:');
      },
      60_000,
      'the pass to end',
    );
  }

  async closeDialog(): Promise<void> {
    if (!(await this.exists(By.css('[role="dialog"]')))) return;
    await this.click(dialogButton('Kapat'));
    await waitFor(async () => !(await this.exists(By.css('[role="dialog"]'))));
  }

  /** A topic made in the current section, waited for until saved. */
  async newTopic(title: string, body: string): Promise<void> {
    await this.click(labelled('Bu bölüme yeni konu'));
    await waitFor(async () => {
      const active = this.driver.switchTo().activeElement();
      return (await active.getAttribute('aria-label')) === 'Sayfa başlığı' && (await active.getAttribute('value')) === '';
    });
    await this.driver.switchTo().activeElement().sendKeys(title, Key.ENTER);
    await waitFor(async () => (await this.driver.switchTo().activeElement().getAttribute('aria-label')) === 'Sayfa içeriği');
    await this.driver.switchTo().activeElement().sendKeys(body);
    await this.find(topicRow(title));
    await waitFor(async () => /Kaydedildi \d\d:\d\d/.test(await this.bodyText()), 10_000, 'the page to be saved');
    await waitFor(() => this.notesHold('sayfalar', body), 10_000, 'the page file');
    await new Promise((r) => setTimeout(r, 600)); // the title goes 450 ms after the last keystroke
  }

  /** Sets a password on the section "Genel" through the two-step dialog. */
  async lockGenel(): Promise<void> {
    await this.closeDialog();
    await this.click(labelled('Bölüm seçenekleri: Genel'));
    await this.click(menuItem('Şifre koy…'));
    await this.typeIn(fieldLabelled('Şifre (en az 6 karakter)'), PASSWORD);
    await this.typeIn(fieldLabelled('Şifre (yeniden)'), PASSWORD);
    await this.click(dialogButton('Devam'));
    await this.find(fieldLabelled('Kurtarma anahtarı'), 20_000);
    await this.click(By.css('[role="dialog"] input[type="checkbox"]'));
    await this.click(dialogButton('Şifreyi koy'));
    await waitFor(async () => (await this.bodyText()).includes('"Genel" bölümüne şifre kondu.'), 20_000, 'the password');
  }

  /** Whether some file under the notes folder's `folder` holds `text` as plain UTF-8. */
  notesHold(folder: string, text: string): boolean {
    const root = join(this.sandbox.notes, folder);
    const needle = Buffer.from(text, 'utf8');
    return readdirSync(root, { recursive: true, encoding: 'utf8' }).some((name) => {
      const path = join(root, name);
      return statSync(path).isFile() && readFileSync(path).includes(needle);
    });
  }
}

let drive: FakeGoogleDrive;
const a = new Device('masaustu');
const b = new Device('dizustu');

beforeAll(async () => {
  drive = await new FakeGoogleDrive().start();
  await Promise.all([a.start(drive), b.start(drive)]);
}, 90_000);
afterEach(async (context) => {
  if (context.task.result?.state !== 'fail') return;
  for (const device of [a, b]) console.log(`[${device.id}] ${await device.bodyText().catch(() => '')}\n${device.app?.output.stderr ?? ''}`);
});
afterAll(async () => {
  await Promise.all([a.stop(), b.stop()]);
  await drive?.close();
});

/** Whether some live file of the drive's sync folder holds `text` as plain UTF-8. */
function driveHolds(text: string): boolean {
  const needle = Buffer.from(text, 'utf8');
  return [...drive.files.values()].some((file) => !file.trashed && file.content !== null && Buffer.from(file.content).includes(needle));
}

describe('two devices and one drive', () => {
  it('connects both devices through the dialog and the fake consent page', async () => {
    await a.connect();
    await b.connect();
    // One folder for both, made by the first.
    const folders = [...drive.files.values()].filter((file) => file.mimeType === 'application/vnd.google-apps.folder');
    expect(folders.map((folder) => folder.name)).toEqual(['Velinto']);
    expect(drive.contents(folders[0].id).size).toBeGreaterThan(0);
    // The second device's untouched welcome notebook gave way to the first's: one welcome page.
    await b.closeDialog();
    await b.find(topicRow('Hoş geldin'));
    expect((await b.driver.findElements(topicRow('Hoş geldin'))).length).toBe(1);
  }, 120_000);

  it('carries a page written on one device to the other after "Şimdi eşitle"', async () => {
    await a.closeDialog();
    await a.newTopic(TITLE, BODY);
    expect(await b.exists(topicRow(TITLE))).toBe(false);

    await a.syncNow(drive);
    expect(driveHolds(BODY)).toBe(true);
    await b.syncNow(drive);
    await b.closeDialog();
    await b.click(topicRow(TITLE), 20_000);
    await waitFor(async () => (await b.bodyText()).includes(BODY), 15_000, 'the page on the second device');
    expect(b.notesHold('sayfalar', BODY)).toBe(true);
  }, 120_000);

  it('brings a section locked on one device to the other closed', async () => {
    await a.lockGenel();
    // Sealing rewrites the section's files in the background; the pass should send sealed ones.
    await waitFor(() => !a.notesHold('sayfalar', BODY), 30_000, 'the page files to be sealed');
    await a.syncNow(drive);
    expect(driveHolds(BODY)).toBe(false);
    await b.syncNow(drive);
    await b.closeDialog();

    await b.find(lockPanel, 20_000);
    expect(await b.bodyText()).toContain('"Genel" bölümü kilitli');
    expect(await b.exists(topicRow(TITLE))).toBe(false);
    // The second device holds the page only sealed now, as the drive's copy of it from the first.
    await waitFor(() => !b.notesHold('sayfalar', BODY), 20_000, 'the sealed page on the second device');
  }, 150_000);
});
