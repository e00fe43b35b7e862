import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, expect, it } from 'vitest';
import { runBinary, Sandbox, startApp, type RunningApp } from './harness';

let sandbox: Sandbox | undefined;
let app: RunningApp | undefined;

afterEach(async () => {
  await app?.stop();
  app = undefined;
  sandbox?.remove();
});

it('keeps the window size between runs', async () => {
  sandbox = new Sandbox();
  app = await startApp(sandbox);
  const initial = await app.driver.manage().window().getRect();
  expect([initial.width, initial.height]).toEqual([1280, 820]);

  await app.driver.manage().window().setRect({ width: 900, height: 640 });
  // A quit from a second launch closes the window, which saves its state.
  expect((await runBinary(sandbox, ['--quit']).exited).code).toBe(0);
  const stateFile = join(sandbox.config, 'com.velinto.app', '.window-state.json');
  for (let i = 0; i < 100 && !existsSync(stateFile); i++) await new Promise((r) => setTimeout(r, 50));
  expect(JSON.parse(readFileSync(stateFile, 'utf8'))).toMatchObject({ width: 900, height: 640 });
  await app.stop();

  app = await startApp(sandbox);
  const restored = await app.driver.manage().window().getRect();
  expect([restored.width, restored.height]).toEqual([900, 640]);
});
