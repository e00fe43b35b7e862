// The vault's key in the desktop's keyring. The test runs its own session bus and, on it,
// a keyring daemon with a throwaway login keyring (unlocked, in the sandbox's home), so the
// bus of the rest of the run never sees a keyring.
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { existsSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { Sandbox, startApp, type RunningApp } from './harness';
import { waitFor } from './locators';

const SECRETS = 'org.freedesktop.secrets';

let sandbox: Sandbox;
let bus: ChildProcess | undefined;
let keyring: ChildProcess | undefined;
let busAddress = '';
let app: RunningApp | undefined;

/** The sandbox's environment on the private bus, for the daemons and for gdbus. */
function sessionEnv(): NodeJS.ProcessEnv {
  return sandbox.env({ DBUS_SESSION_BUS_ADDRESS: busAddress, XDG_DATA_HOME: join(sandbox.home, '.local', 'share') });
}

function gdbus(destination: string, object: string, method: string, ...args: string[]): string {
  return execFileSync('gdbus', ['call', '--session', '-d', destination, '-o', object, '-m', method, ...args], {
    env: sessionEnv(),
    encoding: 'utf8',
  });
}

function keyringRuns(): boolean {
  return gdbus('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus.NameHasOwner', SECRETS).includes('true');
}

async function startKeyring(): Promise<string | undefined> {
  try {
    keyring = spawn('gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets'], {
      env: sessionEnv(),
      stdio: ['pipe', 'ignore', 'pipe'],
    });
  } catch (error) {
    return String(error);
  }
  let stderr = '';
  keyring.stderr?.on('data', (chunk: Buffer) => (stderr += chunk.toString('utf8')));
  const failed = new Promise<string>((resolve) => {
    keyring!.once('error', (error) => resolve(String(error)));
    keyring!.once('exit', (code) => resolve(`exited with ${code}: ${stderr}`));
  });
  // The login keyring's password: with --unlock the daemon makes the keyring unlocked with it.
  keyring.stdin?.end('sifre');
  const started = waitFor(keyringRuns, 10_000, 'the keyring daemon').then(() => undefined);
  return Promise.race([started, failed]).catch((error: unknown) => String(error));
}

/** The unlocked items of the keyring that hold the vault key of `folder`, and their labels. */
function keyringItems(folder: string): string[] {
  const found = gdbus(SECRETS, '/org/freedesktop/secrets', 'org.freedesktop.Secret.Service.SearchItems', `{'klasor': '${folder}'}`);
  const unlocked = found.slice(0, found.indexOf('],') + 1);
  return [...unlocked.matchAll(/'([^']+)'/g)].map(([, item]) =>
    gdbus(SECRETS, item, 'org.freedesktop.DBus.Properties.Get', 'org.freedesktop.Secret.Item', 'Label'),
  );
}

async function stopApp(): Promise<void> {
  await app?.stop();
  app = undefined;
}

async function end(child: ChildProcess | undefined): Promise<void> {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  child.kill();
  await new Promise((r) => child.once('exit', r));
}

beforeAll(async () => {
  sandbox = new Sandbox();
  bus = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], { stdio: ['ignore', 'pipe', 'ignore'] });
  let printed = '';
  bus.stdout?.on('data', (chunk: Buffer) => (printed += chunk.toString('utf8')));
  await waitFor(() => printed.includes('\n'), 10_000, 'the session bus');
  busAddress = printed.split('\n')[0].trim();
});
afterAll(async () => {
  await stopApp();
  await end(keyring);
  await end(bus);
  sandbox.remove();
});

it('keeps the key in a file without a keyring, moves it into the keyring once, then uses only the keyring', async (context) => {
  const appData = join(sandbox.config, 'com.velinto.app');
  const keyFile = join(appData, 'kasa.anahtar');
  const env = { DBUS_SESSION_BUS_ADDRESS: busAddress };
  const first = JSON.stringify({ saglayici: 'dropbox', yenileme: 'birinci-ş' });
  const second = JSON.stringify({ saglayici: 'dropbox', yenileme: 'ikinci-ğ' });

  // No keyring on the bus (one that the bus could start is not started): the key file.
  app = await startApp(sandbox, env);
  expect(await app.invoke('kasa_yaz', { ad: 'drive', deger: first })).toEqual({ ok: true, value: null });
  expect(statSync(keyFile).mode & 0o777).toBe(0o600);
  expect(statSync(`${sandbox.notes}-kasa`).mode & 0o777).toBe(0o700);
  expect(statSync(`${sandbox.notes}-kasa/drive.bin`).mode & 0o777).toBe(0o600);
  expect(keyringRuns()).toBe(false);
  await stopApp();

  const problem = await startKeyring();
  if (problem !== undefined) {
    console.warn(`SKIPPED: the keyring daemon (gnome-keyring-daemon) could not be started here: ${problem}`);
    context.skip();
    return;
  }

  // With the keyring: the entry still opens, its key moves there and the file goes.
  app = await startApp(sandbox, env);
  expect(await app.invoke('kasa_oku', { ad: 'drive' })).toEqual({ ok: true, value: first });
  await app.output.waitFor(/^\[kabuk\] kasa anahtarı anahtarlığa taşındı\.$/m);
  expect(existsSync(keyFile)).toBe(false);
  expect(keyringItems(appData)).toEqual(["(<'Velinto kasa anahtarı'>,)\n"]);
  expect(await app.invoke('kasa_yaz', { ad: 'drive', deger: second })).toEqual({ ok: true, value: null });
  expect(existsSync(keyFile)).toBe(false);
  await stopApp();

  // A new start has only the keyring to open the entry with.
  app = await startApp(sandbox, env);
  expect(await app.invoke('kasa_oku', { ad: 'drive' })).toEqual({ ok: true, value: second });
  expect(existsSync(keyFile)).toBe(false);
  expect(keyringItems(appData)).toHaveLength(1);
  expect(app.output.stderr).not.toMatch(/kasa anahtarı kullanılamadı/);
}, 180_000);
