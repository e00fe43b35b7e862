// Closing the window with close-to-tray off, or on a desktop without a notification area to
// hide into, ends the program, but only after the page has written what it still held inside
// its save delay.
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, Key } from 'selenium-webdriver';
import { afterEach, expect, it } from 'vitest';
import { findProgram } from '../../bench/processTree';
import { prepareWindowClose, Sandbox, startApp, type RunningApp } from './harness';
import { waitFor } from './locators';

let sandbox: Sandbox | undefined;
let app: RunningApp | undefined;

afterEach(async () => {
  await app?.stop();
  app = undefined;
  sandbox?.remove();
  sandbox = undefined;
});

// The test session's bus has no notification area, so the tray icon is never made there.
it.each([
  ['with close-to-tray off', { closeToTray: false, trayHintShown: true }],
  ['without a tray icon, close-to-tray on', {}],
])('closing the window %s keeps the text typed just before', async (_, settings) => {
  sandbox = new Sandbox();
  const appData = join(sandbox.config, 'com.velinto.app');
  mkdirSync(appData, { recursive: true });
  writeFileSync(join(appData, 'ayarlar.json'), JSON.stringify(settings));
  app = await startApp(sandbox, { KAVRAK_CIHAZ: 'kapanis1' });
  const driver = app.driver;
  await app.output.waitFor(/tepsi simgesi kurulamadı/, 10_000, 'stderr');
  await waitFor(async () => (await driver.findElements(By.css('.editor-host .tiptap'))).length > 0, 15_000, 'the editor');
  const program = findProgram('velinto', sandbox.notes);
  expect(program).toBeDefined();

  const marker = `kapaninca-${Date.now()}`;
  const editor = await driver.findElement(By.css('.editor-host .tiptap'));
  await editor.click();
  await driver.executeScript('arguments[0].focus()', editor);
  const close = prepareWindowClose('Velinto');
  await driver.actions().sendKeys(Key.END, marker).perform();
  // At once: the page's save delay (700 ms after the last key) has not run out yet.
  await close();
  await waitFor(() => findProgram('velinto', sandbox!.notes) === undefined, 10_000, 'the program to end');

  const pages = join(sandbox.notes, 'sayfalar');
  const saved = readdirSync(pages).some((id) =>
    readdirSync(join(pages, id)).some((file) => readFileSync(join(pages, id, file)).includes(Buffer.from(marker))),
  );
  expect(saved).toBe(true);
});
