import { existsSync, readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { Sandbox, startApp, type RunningApp } from './harness';

let sandbox: Sandbox;
let app: RunningApp;

beforeAll(async () => {
  sandbox = new Sandbox();
  app = await startApp(sandbox, { KAVRAK_CIHAZ: 'e2e1', KAVRAK_KAYIT: join(sandbox.root, 'kayit') });
});
afterAll(async () => {
  await app.stop();
  sandbox.remove();
});

it('reports the outside folder and device', async () => {
  expect(await app.invoke('depo_bilgi')).toEqual({
    ok: true,
    value: { klasor: sandbox.notes, cihaz: 'e2e1', varsayilan: false },
  });
});

it('writes raw bytes, lists them and reads them back byte for byte', async () => {
  const bytes = Array.from({ length: 256 }, (_, i) => i);
  const written = await app.invoke('depo_yaz', { __bytes: bytes }, { yol: 'sayfalar/p1/e2e1.yjs' });
  expect(written.ok).toBe(true);
  const entry = (written as { value: { yol: string; boyut: number; degisim: number } }).value;
  expect(entry).toMatchObject({ yol: 'sayfalar/p1/e2e1.yjs', boyut: 256 });
  expect(readFileSync(join(sandbox.notes, 'sayfalar/p1/e2e1.yjs'))).toEqual(Buffer.from(bytes));

  // The page itself writes its marker, readme and welcome notebook into the folder too.
  const listed = (await app.invoke('depo_listele', { dizin: '', derin: true })) as { ok: true; value: unknown[] };
  expect(listed.value).toContainEqual(entry);
  expect(await app.invoke('depo_listele', { dizin: 'sayfalar/p1', derin: true })).toEqual({ ok: true, value: [entry] });
  expect(await app.invoke('depo_oku', { yol: 'sayfalar/p1/e2e1.yjs' })).toEqual({ ok: true, value: { __bytes: bytes } });
});

it('carries a 5 MiB body both ways', async () => {
  const size = 5 * 1024 * 1024;
  const result = (await app.driver.executeAsyncScript(
    `const [size, done] = arguments;
     const body = new Uint8Array(size);
     for (let i = 0; i < size; i++) body[i] = (i * 31) & 255;
     (async () => {
       const entry = await window.__kavrakInvoke('depo_yaz', body, { headers: { yol: 'resimler/buyuk.png' } });
       const back = new Uint8Array(await window.__kavrakInvoke('depo_oku', { yol: 'resimler/buyuk.png' }));
       let same = back.length === size;
       for (let i = 0; same && i < size; i++) same = back[i] === body[i];
       done({ boyut: entry.boyut, same });
     })().catch((e) => done({ error: String(e) }));`,
    size,
  )) as { boyut: number; same: boolean };
  expect(result).toEqual({ boyut: size, same: true });
});

it('rejects a missing file with "yok" and a JSON body to depo_yaz with its own text', async () => {
  expect(await app.invoke('depo_oku', { yol: 'esitleme/yok.json' })).toEqual({ ok: false, error: 'yok' });
  expect(await app.invoke('depo_yaz', { yol: 'agac/a.yjs' }, { yol: 'agac/a.yjs' })).toEqual({
    ok: false,
    error: 'İçerik ham bayt olarak gönderilmeli.',
  });
  expect(await app.invoke('depo_sil', { yol: 'BENIOKU.txt' })).toEqual({ ok: false, error: 'Geçersiz yol: BENIOKU.txt' });
});

it('refuses calls the invoke function did not make: plain text, forms, no marker', async () => {
  mkdirSync(join(sandbox.notes, 'gecmis/p3'), { recursive: true });
  writeFileSync(join(sandbox.notes, 'gecmis/p3/1-e2e1.yjs'), 'x');
  const answers = (await app.driver.executeAsyncScript(
    `const done = arguments[0];
     const url = 'velinto://app/__ipc/depo_sil';
     const body = JSON.stringify({ yol: 'gecmis/p3' });
     const attempts = [
       { method: 'POST', mode: 'no-cors', body },  // text/plain, no marker
       { method: 'POST', body, headers: { 'Content-Type': 'application/json' } },
       { method: 'POST', body, headers: { 'Content-Type': 'text/plain', 'X-Kavrak-Cagri': '1' } },
     ];
     Promise.all(attempts.map((init) => fetch(url, init).then((r) => r.text(), (e) => 'failed: ' + e)))
       .then(done);`,
  )) as string[];
  expect(answers[1]).toBe(JSON.stringify('Komut çağrısı uygulamanın kendi çağrısı değil.'));
  expect(answers[2]).toBe(JSON.stringify('Komut çağrısının içerik türü application/json ya da application/octet-stream olmalı.'));
  expect(existsSync(join(sandbox.notes, 'gecmis/p3/1-e2e1.yjs'))).toBe(true);
  // The invoke function's own call still goes through.
  expect(await app.invoke('depo_sil', { yol: 'gecmis/p3' })).toEqual({ ok: true, value: null });
});

it('deletes a page folder', async () => {
  mkdirSync(join(sandbox.notes, 'gecmis/p2'), { recursive: true });
  writeFileSync(join(sandbox.notes, 'gecmis/p2/1-e2e1.yjs'), 'x');
  expect(await app.invoke('depo_sil', { yol: 'gecmis/p2' })).toEqual({ ok: true, value: null });
  expect(existsSync(join(sandbox.notes, 'gecmis/p2'))).toBe(false);
});

it('saves an export into the test folder without a dialog', async () => {
  const result = await app.invoke('dosya_kaydet', { __bytes: [35, 32, 120] }, { ad: encodeURIComponent('Özet: 1?.md') });
  const expected = join(sandbox.root, 'kayit', 'Özet 1 .md');
  expect(result).toEqual({ ok: true, value: expected });
  expect(readFileSync(expected, 'utf8')).toBe('# x');
});

it('refuses to change a folder given from outside', async () => {
  const locked = 'Notlar klasörü bu açılışta dışarıdan verildi; buradan değiştirilemez.';
  expect(await app.invoke('depo_klasor_sec')).toEqual({ ok: false, error: locked });
  expect(await app.invoke('depo_klasor_degistir', { klasor: '/tmp/baska' })).toEqual({ ok: false, error: locked });
});
