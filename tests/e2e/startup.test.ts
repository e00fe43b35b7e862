import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { recordSystemLinks, runBinary, Sandbox, sandboxPerTest, startApp } from './harness';

const appOrigin = 'velinto://app';

describe('the program', () => {
  const run = sandboxPerTest();

  it('starts on the given notes folder, prints its start line and serves the page from the app origin', async () => {
    run.app = await startApp(run.sandbox);
    await run.app.output.waitFor(new RegExp(`\\[kabuk\\] sunucusuz kip; notlar klasörü: ${run.sandbox.notes}\\n`));
    expect(await run.app.driver.getCurrentUrl()).toMatch(/^velinto:\/\/app\//);
    expect(await run.app.driver.getTitle()).toBe('Velinto');
    // The application renders into its root (the splash, then the window).
    await run.app.driver.executeAsyncScript(
      `const done = arguments[0];
       const check = () => (document.getElementById('root')?.childElementCount ? done() : setTimeout(check, 50));
       check();`,
    );
    const page = (await run.app.driver.executeScript(
      `return { origin: location.origin, secure: isSecureContext, subtle: typeof crypto.subtle?.digest,
               lang: document.documentElement.lang, theme: document.documentElement.dataset.theme,
               root: !!document.getElementById('root'), text: document.body.innerText }`,
    )) as Record<string, unknown>;
    expect(page).toMatchObject({ secure: true, subtle: 'function', lang: 'tr', theme: 'light', root: true });
    expect(String(page.text).length).toBeGreaterThan(0);
  });

  it('sends the content-security policy with the entry document', async () => {
    run.app = await startApp(run.sandbox);
    const result = (await run.app.driver.executeAsyncScript(
      `const done = arguments[0];
       fetch('/index.html').then(async (r) => done({ status: r.status, csp: r.headers.get('Content-Security-Policy'),
         type: r.headers.get('Content-Type') }), (e) => done({ error: String(e) }));`,
    )) as { status: number; csp: string; type: string };
    expect(result.status).toBe(200);
    expect(result.type).toBe('text/html');
    expect(result.csp).toMatch(/^default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; /);
    expect(result.csp).toMatch(/; script-src 'self'( 'sha256-[A-Za-z0-9+/=]+')+$/);
  });

  it('answers commands through the bridge, and keeps working after an unknown one', async () => {
    run.app = await startApp(run.sandbox);
    expect(await run.app.invoke('get_server')).toEqual({
      ok: true,
      value: { name: 'Velinto', url: appOrigin, defaultUrl: 'https://sunucu.velinto.app', custom: false, locked: false },
    });
    expect(await run.app.invoke('depo_silme_yok')).toEqual({ ok: false, error: 'Bilinmeyen komut: depo_silme_yok' });
    expect(await run.app.invoke('set_server', { url: 5 })).toEqual({
      ok: false,
      error: "'set_server' komutu için 'url' değeri metin olmalı.",
    });
    expect(await run.app.invoke('set_server', { url: 'http://uzak.example.com' })).toEqual({
      ok: false,
      error: 'Güvenli bağlantı gerekli: adres https:// ile başlamalı.',
    });
    expect(await run.app.invoke('kapanmaya_hazir')).toEqual({ ok: true, value: null });
    expect((await run.app.invoke('get_server')).ok).toBe(true);
  });

  it('does not open a link to another host in the window', async () => {
    run.app = await startApp(run.sandbox);
    await run.app.driver.executeScript(`location.href = 'https://example.com/baska'`);
    await new Promise((r) => setTimeout(r, 500));
    expect(await run.app.driver.getCurrentUrl()).toMatch(/^velinto:\/\/app\//);
    await run.app.driver.executeScript(`location.href = 'file:///etc/passwd'`);
    await new Promise((r) => setTimeout(r, 300));
    expect(await run.app.driver.getCurrentUrl()).toMatch(/^velinto:\/\/app\//);
    expect((await run.app.invoke('get_server')).ok).toBe(true);
  });

  it('answers a call from a page of another origin with the refusal text', async () => {
    run.app = await startApp(run.sandbox);
    const { driver } = run.app;
    // A script that runs while the page unloads has no answer: the driver reports that as an error.
    const origin = () => driver.executeScript('return window.origin').catch(() => undefined);
    await driver.executeScript(`location.href = 'about:blank'`).catch(() => undefined);
    const deadline = Date.now() + 10_000;
    while ((await origin()) !== 'null' && Date.now() < deadline) await new Promise((r) => setTimeout(r, 100));
    expect(await origin()).toBe('null');
    expect(await run.app.invoke('depo_bilgi')).toEqual({ ok: false, error: "'depo_bilgi' komutu bu sayfadan çağrılamaz." });
    expect(await run.app.invoke('kasa_oku', { ad: 'drive' })).toEqual({ ok: false, error: "'kasa_oku' komutu bu sayfadan çağrılamaz." });
  });

  it('hands an address a script opens in a new window to the system handler, and opens no window', async () => {
    const links = recordSystemLinks(run.sandbox);
    run.app = await startApp(run.sandbox, links.env);
    const { driver } = run.app;
    await driver.executeScript(
      `for (const [id, address] of [['dosya', 'file:///etc/passwd'], ['uzak', 'https://example.com/yeni?a=1&b=%C5%9F#son']]) {
         const button = document.createElement('button');
         button.id = id;
         button.textContent = id;
         button.style.cssText = 'position:fixed;top:0;left:' + (id === 'dosya' ? 0 : 120) + 'px;z-index:2147483647';
         button.onclick = () => { window.__acilan = window.__acilan || []; window.__acilan.push(window.open(address)); };
         document.body.appendChild(button);
       }`,
    );
    // A refused scheme first: nothing may reach the handler for it.
    await driver.findElement({ css: '#dosya' }).click();
    await driver.findElement({ css: '#uzak' }).click();
    const deadline = Date.now() + 10_000;
    while (links.opened().length === 0 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 100));
    await new Promise((r) => setTimeout(r, 500));  // room for a second hand-over that must not come
    expect(links.opened()).toEqual(['https://example.com/yeni?a=1&b=%C5%9F#son']);
    expect(await driver.executeScript('return window.__acilan')).toEqual([null, null]);
    expect(await driver.getAllWindowHandles()).toHaveLength(1);
    expect(await driver.getCurrentUrl()).toMatch(/^velinto:\/\/app\//);
  });
});

describe('launching', () => {
  let sandbox: Sandbox;
  beforeEach(() => {
    sandbox = new Sandbox();
  });
  afterEach(() => sandbox.remove());

  it('"--quit" with no instance running exits 0 at once', async () => {
    const { exited, output } = runBinary(sandbox, ['--quit'], { DISPLAY: undefined });
    const { code, ms } = await exited;
    expect(code).toBe(0);
    expect(ms).toBeLessThan(5000);
    expect(output.stdout).toBe('');
  });

  it('prints its start-up milestones in order, timed from process start, when asked to', async () => {
    const app = runBinary(sandbox, [], { KAVRAK_ACILIS_IZI: '1' });
    try {
      await app.output.waitFor(/startup-trace page-editable /, 30_000);
    } finally {
      app.child.kill('SIGTERM');
      await app.exited;
    }
    const lines = [...app.output.stdout.matchAll(/^startup-trace (\S+) (\d+) ms$/gm)];
    const at = new Map(lines.map((line) => [line[1], Number(line[2])]));
    expect(at.size, 'each milestone once').toBe(lines.length);
    // The page's steps arrive in batches, so they are checked by time rather than by line. A new
    // folder has no tree file to read yet.
    const steps = ['window-created', 'web-process-ready', 'load-committed', 'main-script', 'tree-merged', 'notes-ready', 'tree-answered', 'tree-stored', 'tree-shown', 'page-editable'];
    expect([...at.keys()].sort()).toEqual([...steps, 'dom-content-loaded'].sort());
    const times = steps.map((step) => at.get(step)!);
    expect(times[0]).toBeGreaterThan(0);
    expect(times).toEqual([...times].sort((a, b) => a - b));
    expect(at.get('dom-content-loaded')).toBeGreaterThanOrEqual(at.get('load-committed')!);
    expect(at.get('dom-content-loaded')).toBeLessThanOrEqual(at.get('tree-shown')!);
  });

  it('a second launch hands over to the first and exits; "--quit" then ends the first', async () => {
    const first = runBinary(sandbox, []);
    await first.output.waitFor(/\[kabuk\] sunucusuz kip/);
    expect(first.output.stdout).not.toContain('startup-trace');
    const second = runBinary(sandbox, []);
    expect((await second.exited).code).toBe(0);
    expect(second.output.stdout).toBe('');
    const quit = runBinary(sandbox, ['--quit']);
    expect((await quit.exited).code).toBe(0);
    // The page has no flush hook yet, so it answers at once and the window closes.
    const { code } = await first.exited;
    expect(code).toBe(0);
  });
});
