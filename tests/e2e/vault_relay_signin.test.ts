// The vault, the network relay and the sign-in loopback as the page reaches them in the
// real program: outside configuration is in force, so loopback http and the browser hook work.
import { existsSync, statSync } from 'node:fs';
import { createServer, type IncomingMessage, type Server } from 'node:http';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { Sandbox, startApp, type RunningApp } from './harness';

let sandbox: Sandbox;
let app: RunningApp;
let server: Server;
let serverPort = 0;
const seen: { method?: string; url?: string; headers: IncomingMessage['headers']; body: string }[] = [];

beforeAll(async () => {
  sandbox = new Sandbox();
  app = await startApp(sandbox, { KAVRAK_TARAYICI: 'yok' });
  server = createServer((request, response) => {
    let body = '';
    request.on('data', (chunk: Buffer) => (body += chunk.toString('utf8')));
    request.on('end', () => {
      seen.push({ method: request.method, url: request.url, headers: request.headers, body });
      response.writeHead(429, { 'Content-Type': 'application/json', 'Retry-After': '7', 'X-Diger': '1' });
      response.end('{"hata":"yavas"}');
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  serverPort = (server.address() as { port: number }).port;
});
afterAll(async () => {
  await app.stop();
  await new Promise((resolve) => server.close(resolve));
  sandbox.remove();
});

it('keeps a vault entry beside the outside notes folder, sealed', async () => {
  expect(await app.invoke('kasa_oku', { ad: 'drive' })).toEqual({ ok: true, value: null });
  const connection = JSON.stringify({ saglayici: 'dropbox', yenileme: 'gizli-ş' });
  expect(await app.invoke('kasa_yaz', { ad: 'drive', deger: connection })).toEqual({ ok: true, value: null });
  expect(await app.invoke('kasa_oku', { ad: 'drive' })).toEqual({ ok: true, value: connection });
  expect(existsSync(`${sandbox.notes}-kasa/drive.bin`)).toBe(true);
  expect(statSync(join(sandbox.config, 'com.velinto.app', 'kasa.anahtar')).mode & 0o777).toBe(0o600);
  expect(await app.invoke('kasa_yaz', { ad: 'Drive', deger: 'x' })).toEqual({ ok: false, error: 'Geçersiz kayıt adı.' });
});

it('relays a request and frames the answer', async () => {
  const result = await app.invoke('ag_istek', { __bytes: [104, 105] }, {
    yontem: 'put',
    adres: `http://127.0.0.1:${serverPort}/yukle?x=1`,
    basliklar: JSON.stringify({ Authorization: 'Bearer t', 'Dropbox-API-Arg': '{"path":"/a"}' }),
  });
  expect(result.ok).toBe(true);
  const bytes = Buffer.from((result as { value: { __bytes: number[] } }).value.__bytes);
  const length = bytes.readUInt32BE(2);
  expect(bytes.readUInt16BE(0)).toBe(429);
  expect(bytes.subarray(6, 6 + length).toString('utf8')).toBe('{"content-type":"application/json","retry-after":"7"}');
  expect(bytes.subarray(6 + length).toString('utf8')).toBe('{"hata":"yavas"}');
  expect(seen.at(-1)).toMatchObject({ method: 'PUT', url: '/yukle?x=1', body: 'hi' });
  expect(seen.at(-1)?.headers['dropbox-api-arg']).toBe('{"path":"/a"}');

  expect(await app.invoke('ag_istek', {}, { adres: 'https://www.googleapis.com/drive/v3/files' })).toEqual({
    ok: false,
    error: 'Bu adrese istek gönderilemez.',
  });
});

it('runs a sign-in flow: address, printed authorization page, redirect, answer', async () => {
  const started = (await app.invoke('oauth_baslat', { kapilar: null })) as { ok: true; value: { adres: string } };
  expect(started.value.adres).toMatch(/^http:\/\/127\.0\.0\.1:\d+$/);
  const redirect = encodeURIComponent(started.value.adres);
  expect(await app.invoke('oauth_ac', { adres: `https://www.dropbox.com/oauth2/authorize?redirect_uri=${redirect}` })).toEqual({
    ok: true,
    value: null,
  });
  await app.output.waitFor(/\[kabuk\] izin adresi: https:\/\/www\.dropbox\.com\/oauth2\/authorize\?redirect_uri=/);

  const waited = app.invoke('oauth_bekle');
  const favicon = await fetch(`${started.value.adres}/favicon.ico`);
  expect(favicon.status).toBe(404);
  const page = await fetch(`${started.value.adres}/?state=x&code=abc`);
  expect(page.status).toBe(200);
  expect(await page.text()).toContain('Bu sekmeyi kapatabilirsin');
  expect(await waited).toEqual({ ok: true, value: 'state=x&code=abc' });
  expect(await app.invoke('oauth_bekle')).toEqual({ ok: false, error: 'İzin isteği başlatılmadı.' });
});

it('ends a flow started with the page\'s state only with that state, on either loopback address', async () => {
  const started = (await app.invoke('oauth_baslat', { durum: 'durum-1' })) as { ok: true; value: { adres: string } };
  const port = new URL(started.value.adres).port;
  const waited = app.invoke('oauth_bekle');
  // Another program on this machine answering first: refused, and the wait goes on.
  expect((await fetch(`http://127.0.0.1:${port}/?error=access_denied`)).status).toBe(404);
  expect((await fetch(`http://127.0.0.1:${port}/?error=access_denied&state=baska`)).status).toBe(404);
  expect((await fetch(`http://[::1]:${port}/?state=durum-1&code=abc`)).status).toBe(200);
  expect(await waited).toEqual({ ok: true, value: 'state=durum-1&code=abc' });
});
