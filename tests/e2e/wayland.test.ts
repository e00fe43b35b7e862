// The program in a Wayland session: a headless Weston compositor is the display.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, Key } from 'selenium-webdriver';
import { afterEach, beforeEach, expect, it } from 'vitest';
import { runBinary, Sandbox, startApp, type RunningApp } from './harness';
import { waitFor } from './locators';

const SOCKET = 'velinto-wayland';

let sandbox: Sandbox;
let compositor: ChildProcess | undefined;
let app: RunningApp | undefined;

beforeEach(async () => {
  sandbox = new Sandbox();
  compositor = spawn('weston', ['--backend=headless-backend.so', `--socket=${SOCKET}`, '--idle-time=0', '--width=1400', '--height=900'], {
    env: sandbox.env({ DISPLAY: undefined, WAYLAND_DISPLAY: undefined }),
    stdio: 'ignore',
  });
  await waitFor(() => existsSync(join(sandbox.runtime, SOCKET)), 15_000, 'the compositor');
});
afterEach(async () => {
  await app?.stop();
  app = undefined;
  if (compositor && compositor.exitCode === null) {
    compositor.kill();
    await new Promise((r) => compositor!.once('exit', r));
  }
  sandbox.remove();
});

// A session with Wayland only, and one where XWayland also offers an X display (as desktops
// run them): either way GDK has to pick its Wayland backend by itself.
it.each([
  ['Wayland only', { DISPLAY: undefined }],
  ['an X display beside it', {}],
])('%s: runs as a Wayland window, says the global shortcut cannot be had, and keeps the quick note at hand', async (_, session) => {
  const env = { ...session, GDK_BACKEND: undefined, WAYLAND_DISPLAY: SOCKET };
  app = await startApp(sandbox, env);
  await app.output.waitFor(/\[kabuk\] sunucusuz kip; notlar klasörü: /);
  await app.output.waitFor(
    /^\[kabuk\] hızlı not kısayolu kaydedilemedi \(Ctrl\+Alt\+N\): bu masaüstünde genel kısayol kaydedilemiyor \(X11 gerekli\)$/m,
    15_000,
    'stderr',
  );
  const driver = app.driver;
  await waitFor(async () => (await driver.findElements(By.css('.editor-host .tiptap'))).length > 0, 15_000, 'the editor');
  expect(await driver.getTitle()).toBe('Velinto');

  // Alt+N inside the window opens a quick note.
  await driver.findElement(By.css('.editor-host .tiptap')).click();
  await driver.actions().keyDown(Key.ALT).sendKeys('n').keyUp(Key.ALT).perform();
  await waitFor(
    async () => String(await driver.executeScript('return document.querySelector(".page-head input")?.value ?? ""')).startsWith('Hızlı not · '),
    15_000,
    'the quick note',
  );

  // The window's size is kept; a position, which Wayland does not give, is not.
  expect((await runBinary(sandbox, ['--quit'], env).exited).code).toBe(0);
  const stateFile = join(sandbox.config, 'com.velinto.app', '.window-state.json');
  await waitFor(() => existsSync(stateFile), 15_000, 'the window state');
  const state = JSON.parse(readFileSync(stateFile, 'utf8')) as Record<string, unknown>;
  expect(state).toMatchObject({ width: 1280, height: 820 });
  expect(state).not.toHaveProperty('x');
  expect(state).not.toHaveProperty('y');
});
