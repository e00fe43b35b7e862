// The web process's bridge module: the page's calls travel through it, and no frame but the
// main frame of the app's origin is handed its function.
import { copyFileSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { binary, Sandbox, startApp, type RunningApp } from './harness';

let sandbox: Sandbox;
let app: RunningApp;
const manyFiles = 2000;

beforeAll(async () => {
  sandbox = new Sandbox();
  mkdirSync(join(sandbox.notes, 'resimler'), { recursive: true });
  writeFileSync(join(sandbox.notes, 'resimler/a.png'), Buffer.from([0, 255, 7]));
  // A listing large enough to travel in a memory file rather than in the message.
  for (let i = 0; i < manyFiles; i++) writeFileSync(join(sandbox.notes, `resimler/r-${i}.png`), '');
  app = await startApp(sandbox, { KAVRAK_CIHAZ: 'e2e1' });
});
afterAll(async () => {
  await app.stop();
  sandbox.remove();
});

// Reads and writes through the invoke function while every request under the scheme that
// passes the page's fetch is counted.
async function callsCountingFetches(running: RunningApp): Promise<unknown> {
  return running.driver.executeAsyncScript(
    `const done = arguments[0];
     const fetched = [];
     const pageFetch = window.fetch;
     window.fetch = (url, init) => (fetched.push(String(url)), pageFetch(url, init));
     const bytes = (value) => Array.from(new Uint8Array(value));
     (async () => {
       const found = await window.__kavrakInvoke('depo_oku', { yol: 'resimler/a.png' }).then(bytes);
       const written = await window.__kavrakInvoke('depo_yaz', new Uint8Array([9, 8]), { headers: { yol: 'resimler/b.png' } });
       const back = await window.__kavrakInvoke('depo_oku', { yol: 'resimler/b.png' }).then(bytes);
       const missing = await window.__kavrakInvoke('depo_oku', { yol: 'resimler/yok.png' }).catch((e) => ({ rejected: e }));
       return { found, written: typeof written, back, missing };
     })().then(
       (answers) => { window.fetch = pageFetch; done({ answers, fetched, left: typeof window.__velintoKopru }); },
       (e) => { window.fetch = pageFetch; done(String(e)); });`,
  );
}

const answers = { found: [0, 255, 7], written: 'object', back: [9, 8], missing: { rejected: 'yok' } };

it('answers the page through the module, never under the scheme, and leaves no function behind', async () => {
  expect(await callsCountingFetches(app)).toEqual({ answers, fetched: [], left: 'undefined' });
});

it('answers through the scheme, as before, where the module is not beside the program', async () => {
  const alone = new Sandbox();
  mkdirSync(join(alone.notes, 'resimler'), { recursive: true });
  writeFileSync(join(alone.notes, 'resimler/a.png'), Buffer.from([0, 255, 7]));
  const program = join(alone.root, 'velinto');
  copyFileSync(binary, program);
  const running = await startApp(alone, { KAVRAK_CIHAZ: 'e2e1' }, [], program);
  try {
    const seen = (await callsCountingFetches(running)) as { answers: unknown; fetched: string[] };
    expect(seen.answers).toEqual(answers);
    // The page's own reads and writes may go meanwhile too: the four calls are among what was fetched.
    expect(seen.fetched.filter((url) => url === 'velinto://app/__ipc/depo_yaz').length).toBeGreaterThanOrEqual(1);
    expect(seen.fetched.filter((url) => url === 'velinto://app/__ipc/depo_oku').length).toBeGreaterThanOrEqual(3);
  } finally {
    await running.stop();
    alone.remove();
  }
});

it('carries large answers whole: JSON, and a failure text in UTF-8', async () => {
  const listed = await app.invoke('depo_listele', { dizin: 'resimler', derin: false });
  expect(listed.ok).toBe(true);
  const entries = (listed as { value: { yol: string }[] }).value;
  expect(JSON.stringify(entries).length).toBeGreaterThan(64 * 1024);
  const listedNames = new Set(entries.map((e) => e.yol));
  for (let i = 0; i < manyFiles; i++) expect(listedNames.has(`resimler/r-${i}.png`)).toBe(true);

  const longName = 'ş'.repeat(40_000);
  expect(await app.invoke('depo_oku', { yol: longName })).toEqual({ ok: false, error: `Geçersiz yol: ${longName}` });
});

it('hands nothing to a frame, of another origin or of its own', async () => {
  await app.driver.executeScript(
    `for (const sandboxed of [true, false]) {
       const frame = document.createElement('iframe');
       if (sandboxed) frame.setAttribute('sandbox', 'allow-scripts');  // an origin of its own
       frame.srcdoc = '<p>x</p>';
       document.body.appendChild(frame);
     }`,
  );
  const frames = await app.driver.findElements({ css: 'iframe[srcdoc]' });
  expect(frames).toHaveLength(2);
  const seen = [];
  for (const frame of frames) {
    await app.driver.switchTo().frame(frame);
    seen.push(
      await app.driver.executeAsyncScript(
        `const done = arguments[0];
         const found = { module: typeof window.__velintoKopru, invoke: typeof window.__kavrakInvoke, origin: window.origin };
         fetch('velinto://app/__ipc/depo_bilgi', {
           method: 'POST', body: '{}', headers: { 'X-Kavrak-Cagri': '1', 'Content-Type': 'application/json' },
         }).then((r) => r.text(), (e) => 'failed').then((scheme) => done({ ...found, scheme }));`,
      ),
    );
    await app.driver.switchTo().defaultContent();
  }
  expect(seen).toEqual([
    { module: 'undefined', invoke: 'undefined', origin: 'null', scheme: 'failed' },
    // Of the app's own origin: the scheme answers it, as it always has, and nothing more.
    { module: 'undefined', invoke: 'undefined', origin: 'velinto://app', scheme: expect.stringContaining('"cihaz"') },
  ]);
});
