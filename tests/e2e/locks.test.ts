// Section passwords in the real program: a password set through the two-step dialog, the
// recovery key saved to a file, the section closed from its menu, the lock panel refusing a
// wrong password and opening with the right one, the recovery key opening the section with a
// new password, and the idle auto-lock closing it again.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { By, type WebDriver, type WebElement } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Sandbox, startApp, type RunningApp } from './harness';
import { button, findWhenPresent, labelled, topicRow, waitFor, xpathText } from './locators';

let sandbox: Sandbox;
let app: RunningApp;
let driver: WebDriver;

const PASSWORD = 'kırmızı elma ağacı';
const NEW_PASSWORD = 'mavi deniz feneri';
let recoveryKey = '';

beforeAll(async () => {
  sandbox = new Sandbox();
  // KAVRAK_KAYIT makes the shell save files into this folder without asking.
  app = await startApp(sandbox, { KAVRAK_CIHAZ: 'kilit1', KAVRAK_KAYIT: join(sandbox.root, 'kayit') });
  driver = app.driver;
  await find(topicRow('Hoş geldin'), 15_000);
});
afterAll(async () => {
  await app?.stop();
  sandbox?.remove();
});

const dialogButton = (text: string) => By.xpath(`//div[@role='dialog']//button[${xpathText(text)}]`);
const fieldLabelled = (label: string) => By.xpath(`//div[@role='dialog']//input[@id=//label[${xpathText(label)}]/@for]`);
const lockPanel = By.css('.lock-panel');
const panelField = labelled('Genel bölümünün şifresi');

const find = (locator: By, timeoutMs?: number): Promise<WebElement> => findWhenPresent(driver, locator, timeoutMs);

async function click(locator: By): Promise<void> {
  await (await find(locator)).click();
}

async function exists(locator: By): Promise<boolean> {
  return (await driver.findElements(locator)).length > 0;
}

async function bodyText(): Promise<string> {
  return String(await driver.executeScript('return document.body.innerText'));
}

async function typeIn(locator: By, text: string): Promise<void> {
  const field = await find(locator);
  await field.clear();
  await field.sendKeys(text);
}

/** Chooses `entry` from the menu of the section "Genel". */
async function sectionMenu(entry: string): Promise<void> {
  await click(labelled('Bölüm seçenekleri: Genel'));
  await click(By.xpath(`//button[@role='menuitem'][${xpathText(entry)}]`));
}

async function dialogClosed(): Promise<void> {
  await waitFor(async () => !(await exists(By.css('[role="dialog"]'))));
}

/** Closes the section from its menu and waits for the lock panel. */
async function lockNow(): Promise<void> {
  await sectionMenu('Şimdi kilitle');
  await find(lockPanel);
}

/** Types into the lock panel and submits; PBKDF2 at full strength takes a moment. */
async function unlockWith(password: string): Promise<void> {
  await typeIn(panelField, password);
  await click(button('Kilidi aç'));
}

describe('section passwords', () => {
  it('sets a password in two steps, saves the recovery key to a file, and leaves the section sealed on disk', async () => {
    // Before: the welcome page and its title lie in the folder in plain.
    expect([filesHolding('sayfalar', 'Burası senin defterin'), filesHolding('agac', 'Hoş geldin')]).toEqual([true, true]);
    await sectionMenu('Şifre koy…');
    await find(By.xpath(`//h2[${xpathText('"Genel" bölümüne şifre koy')}]`));
    await typeIn(fieldLabelled('Şifre (en az 6 karakter)'), 'kısa');
    await typeIn(fieldLabelled('Şifre (yeniden)'), 'kısa');
    await click(dialogButton('Devam'));
    await waitFor(async () => (await bodyText()).includes('Şifre en az 6 karakter olmalı.'));

    await typeIn(fieldLabelled('Şifre (en az 6 karakter)'), PASSWORD);
    await typeIn(fieldLabelled('Şifre (yeniden)'), PASSWORD);
    await click(dialogButton('Devam'));
    const keyField = await find(fieldLabelled('Kurtarma anahtarı'), 20_000);
    recoveryKey = (await keyField.getAttribute('value')) ?? '';
    expect(recoveryKey).toMatch(/^([0-9A-HJKMNP-TV-Z]{4}-){7}[0-9A-HJKMNP-TV-Z]{4}$/);

    await click(dialogButton('Dosyaya kaydet'));
    const saved = join(sandbox.root, 'kayit', 'Velinto kurtarma anahtarı - Genel.txt');
    await waitFor(async () => (await bodyText()).includes(`Kaydedildi: ${saved}`));
    const lines = readFileSync(saved, 'utf8').split('\r\n');
    expect(lines.slice(0, 2)).toEqual(['Velinto kurtarma anahtarı', 'Bölüm: Genel']);
    expect(lines[4]).toBe(recoveryKey);

    expect(await (await find(dialogButton('Şifreyi koy'))).isEnabled()).toBe(false);
    await click(By.css('[role="dialog"] input[type="checkbox"]'));
    await click(dialogButton('Şifreyi koy'));
    await dialogClosed();
    await waitFor(async () => (await bodyText()).includes('"Genel" bölümüne şifre kondu.'));
    // The section stays open: its topic is still listed.
    await find(topicRow('Hoş geldin'));
    // On disk the page's text and its title are left only sealed, in every file.
    await waitFor(async () => !filesHolding('sayfalar', 'Burası senin defterin') && !filesHolding('agac', 'Hoş geldin'), 20_000);
  });

  it('closes the section from its menu, refuses a wrong password and opens with the right one', async () => {
    await lockNow();
    expect(await bodyText()).toContain('"Genel" bölümü kilitli');
    expect(await bodyText()).toContain('Bu bölüm kilitli. Konuları, şifre girilince burada görünür.');
    expect(await exists(topicRow('Hoş geldin'))).toBe(false);

    await unlockWith('yanlış şifre');
    await waitFor(async () => (await textOfAlert()) === 'Şifre yanlış.', 20_000);
    expect(await (await find(panelField)).getAttribute('value')).toBe('');

    await unlockWith(PASSWORD);
    await find(topicRow('Hoş geldin'), 20_000);
    await waitFor(async () => !(await exists(lockPanel)));
  });

  it('opens the section with the recovery key and a new password, which then opens it', async () => {
    await lockNow();
    await click(button('Şifremi unuttum'));
    await find(By.xpath(`//h2[${xpathText('"Genel": şifremi unuttum')}]`));
    // Typed as a person might copy it from paper: lower case, spaces for hyphens.
    await typeIn(fieldLabelled('Kurtarma anahtarı'), recoveryKey.toLowerCase().replaceAll('-', ' '));
    await typeIn(fieldLabelled('Yeni şifre (en az 6 karakter)'), NEW_PASSWORD);
    await typeIn(fieldLabelled('Yeni şifre (yeniden)'), NEW_PASSWORD);
    await click(dialogButton('Bölümü aç'));
    await dialogClosed();
    await waitFor(async () => (await bodyText()).includes('"Genel" bölümü açıldı ve yeni şifresi kondu.'), 20_000);
    await find(topicRow('Hoş geldin'));

    await lockNow();
    await unlockWith(PASSWORD);
    await waitFor(async () => (await textOfAlert()) === 'Şifre yanlış.', 20_000);
    await unlockWith(NEW_PASSWORD);
    await find(topicRow('Hoş geldin'), 20_000);
  });

  it('closes the open section by itself after the idle time the address asks for', async () => {
    const address = new URL(await driver.getCurrentUrl());
    address.searchParams.set('kilitSuresi', '5');
    await driver.get(address.href);
    // A reload forgets every key: the section starts closed.
    await find(lockPanel, 15_000);
    await unlockWith(NEW_PASSWORD);
    await find(topicRow('Hoş geldin'), 20_000);
    const opened = Date.now();
    await find(lockPanel, 40_000);
    // Checked every 20 s for 5 s without a key press or click.
    expect(Date.now() - opened).toBeLessThan(30_000);
    expect(await exists(topicRow('Hoş geldin'))).toBe(false);
  }, 90_000);
});

/** Whether some file under the notes folder's `folder` holds `text` as plain UTF-8. */
function filesHolding(folder: string, text: string): boolean {
  const needle = Buffer.from(text, 'utf8');
  const root = join(sandbox.notes, folder);
  return readdirSync(root, { recursive: true, encoding: 'utf8' }).some((name) => {
    const path = join(root, name);
    return statSync(path).isFile() && readFileSync(path).includes(needle);
  });
}

/** The lock panel's alert line, or null. */
async function textOfAlert(): Promise<string | null> {
  const alerts = await driver.findElements(By.css('.lock-panel [role="alert"]'));
  return alerts.length ? String(await driver.executeScript('return arguments[0].innerText', alerts[0])) : null;
}
