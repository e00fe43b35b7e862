// The Debian package: built from this build tree with CPack, checked with Debian's own tools,
// and its program started from a copy extracted into a temporary root.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { gunzipSync } from 'node:zlib';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { binary, sandboxPerTest, startApp, type RunningApp } from './harness';

const APP_ID = 'com.velinto.app';
const ICON_SIZES = [16, 24, 32, 48, 64, 128, 256, 512];

function run(command: string, args: string[], options: { env?: NodeJS.ProcessEnv } = {}): string {
  return execFileSync(command, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], ...options });
}

/** Runs a checker; on failure the message carries what it printed. */
function passes(command: string, args: string[]): string {
  try {
    return run(command, args);
  } catch (error) {
    const e = error as { stdout?: string; stderr?: string };
    throw new Error(`${command} ${args.join(' ')} failed:\n${e.stdout ?? ''}${e.stderr ?? ''}`);
  }
}

/** The keys of a desktop entry's main group. */
function desktopEntry(text: string): Map<string, string> {
  const group = text.split(/^\[/m).find((part) => part.startsWith('Desktop Entry]')) ?? '';
  return new Map(
    group
      .split('\n')
      .slice(1)
      .filter((line) => line.includes('='))
      .map((line) => [line.slice(0, line.indexOf('=')), line.slice(line.indexOf('=') + 1)] as [string, string]),
  );
}

/** Width and height from a PNG's header chunk. */
function pngSize(file: string): [number, number] {
  const bytes = readFileSync(file);
  expect(bytes.subarray(1, 4).toString('latin1')).toBe('PNG');
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

/** Resolves once the application has rendered into its root: start-up has run to its end. */
async function pageRendered(app: RunningApp): Promise<void> {
  await app.driver.executeAsyncScript(
    `const done = arguments[0];
     const check = () => (document.getElementById('root')?.childElementCount ? done() : setTimeout(check, 50));
     check();`,
  );
}

/** The WM_CLASS of the program's main window (its role is "main") on the X display. */
function mainWindowClass(): string {
  const ids = run('xwininfo', ['-root', '-tree']).match(/^\s+0x[0-9a-f]+/gm) ?? [];
  for (const id of ids.map((text) => text.trim())) {
    let properties: string;
    try {
      properties = run('xprop', ['-id', id, 'WM_WINDOW_ROLE', 'WM_CLASS']);
    } catch {
      continue; // gone since the listing
    }
    if (properties.includes('WM_WINDOW_ROLE(STRING) = "main"')) return properties.match(/^WM_CLASS.*$/m)?.[0] ?? '';
  }
  return '';
}

const buildDir = dirname(binary);
let work: string;
let deb: string;
let root: string;

beforeAll(() => {
  work = mkdtempSync(join(tmpdir(), 'velinto-package-'));
  passes('cpack', ['-G', 'DEB', '-B', work, '--config', join(buildDir, 'CPackConfig.cmake')]);
  const built = readdirSync(work).filter((name) => name.endsWith('.deb'));
  expect(built).toHaveLength(1);
  deb = join(work, built[0]);
  root = join(work, 'root');
  run('dpkg-deb', ['-x', deb, root]);
}, 300_000);

afterAll(() => {
  if (work) rmSync(work, { recursive: true, force: true });
});

describe('the package', () => {
  it('names itself, its version and the libraries the program links', () => {
    const version = readFileSync(join(buildDir, 'CMakeCache.txt'), 'utf8').match(/^CMAKE_PROJECT_VERSION:\w+=(.*)$/m)?.[1];
    const field = (name: string) => run('dpkg-deb', ['-f', deb, name]).trim();
    expect(field('Package')).toBe('velinto');
    expect(field('Version')).toBe(version);
    expect(field('Architecture')).toBe(run('dpkg', ['--print-architecture']).trim());
    expect(field('Maintainer')).toMatch(/<.+@.+>/);
    const depends = field('Depends').split(/,\s*/);
    for (const library of ['libwebkit2gtk-4.1-0', 'libgtk-3-0', 'libayatana-appindicator3-1', 'libkeybinder-3.0-0', 'libsecret-1-0', 'libc6']) {
      expect(depends.some((entry) => entry.startsWith(`${library} (>= `)), `${library} in ${depends.join(', ')}`).toBe(true);
    }
  });

  it('installs only under /usr, as root, with nothing that removal would leave behind', () => {
    const listing = run('dpkg-deb', ['-c', deb]).trim().split('\n');
    const files = listing.filter((line) => !line.startsWith('d')).map((line) => line.slice(line.indexOf('./') + 1));
    for (const line of listing) expect(line, line).toMatch(/^\S+ root\/root /);
    const expected = [
      '/usr/bin/velinto',
      '/usr/lib/velinto/web-extensions/libvelinto-kopru.so',
      `/usr/share/applications/${APP_ID}.desktop`,
      `/usr/share/metainfo/${APP_ID}.metainfo.xml`,
      `/usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg`,
      ...ICON_SIZES.map((size) => `/usr/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png`),
      '/usr/share/doc/velinto/copyright',
      '/usr/share/doc/velinto/changelog.gz',
      '/usr/share/man/man1/velinto.1.gz',
    ];
    expect(files.sort()).toEqual(expected.sort());
    expect(statSync(join(root, 'usr/bin/velinto')).mode & 0o777).toBe(0o755);
    expect(statSync(join(root, 'usr/lib/velinto/web-extensions/libvelinto-kopru.so')).mode & 0o777).toBe(0o644);
    // No maintainer scripts and no configuration files: removing the package removes all of it.
    const members = execFileSync('tar', ['-t'], { input: execFileSync('dpkg-deb', ['--ctrl-tarfile', deb]), encoding: 'utf8' })
      .split('\n')
      .map((name) => name.replace(/^\.\//, ''))
      .filter((name) => name !== '' && name !== '.');
    expect(members.sort()).toEqual(['control', 'md5sums']);
  });

  it('carries the icon as a scalable image and at every size', () => {
    for (const size of ICON_SIZES) {
      expect(pngSize(join(root, `usr/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png`)), `${size}`).toEqual([size, size]);
    }
    expect(readFileSync(join(root, `usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg`), 'utf8')).toMatch(/^<svg /);
  });

  it('has a desktop entry and metadata that pass the validators and point at each other and at the program', () => {
    const entryFile = join(root, `usr/share/applications/${APP_ID}.desktop`);
    const metainfoFile = join(root, `usr/share/metainfo/${APP_ID}.metainfo.xml`);
    passes('desktop-file-validate', [entryFile]);
    passes('appstreamcli', ['validate', '--no-net', metainfoFile]);

    const entry = desktopEntry(readFileSync(entryFile, 'utf8'));
    expect(Object.fromEntries([...entry].filter(([key]) => ['Type', 'Name', 'Icon', 'Exec', 'TryExec', 'StartupWMClass', 'Terminal'].includes(key)))).toEqual({
      Type: 'Application',
      Name: 'Velinto',
      Icon: APP_ID,
      Exec: 'velinto',
      TryExec: 'velinto',
      StartupWMClass: APP_ID,
      Terminal: 'false',
    });
    for (const key of ['GenericName', 'Comment', 'Categories']) expect(entry.get(key), key).toBeTruthy();
    // Exec names a program the package puts on PATH; the launcher's actions pass only
    // arguments the program takes.
    expect(existsSync(join(root, 'usr/bin', entry.get('Exec')!))).toBe(true);
    const execLines = readFileSync(entryFile, 'utf8').match(/^Exec=.*$/gm) ?? [];
    expect(execLines.slice(1).sort()).toEqual(['Exec=velinto --quick-note', 'Exec=velinto --quit']);

    const metainfo = readFileSync(metainfoFile, 'utf8');
    expect(metainfo).toContain(`<id>${APP_ID}</id>`);
    expect(metainfo).toContain(`<launchable type="desktop-id">${APP_ID}.desktop</launchable>`);
    expect(metainfo).toContain(`<release version="${run('dpkg-deb', ['-f', deb, 'Version']).trim()}"`);
  });

  it('has a manual page that names every argument the program takes', () => {
    const page = gunzipSync(readFileSync(join(root, 'usr/share/man/man1/velinto.1.gz'))).toString('utf8');
    expect(page).toMatch(/^\.TH VELINTO 1 /);
    for (const argument of ['minimized', 'quick\\-note', 'quit']) expect(page).toContain(`.B \\-\\-${argument}\n`);
  });

  it('has a machine-readable copyright file naming the libraries the program carries', () => {
    const copyright = readFileSync(join(root, 'usr/share/doc/velinto/copyright'), 'utf8');
    expect(copyright).toMatch(/^Format: https:\/\/www\.debian\.org\/doc\/packaging-manuals\/copyright-format\/1\.0\/\n/);
    const paragraphs = copyright.split(/\n\n/);
    const dependencies = Object.keys(JSON.parse(readFileSync('package.json', 'utf8')).dependencies as Record<string, string>);
    for (const name of dependencies) {
      const paragraph = paragraphs.find((p) => p.startsWith(`Files: node_modules/${name}/*\n`));
      expect(paragraph, name).toMatch(/\nCopyright: \S.*\nLicense: \S+/);
    }
    // Every licence named in a Files paragraph has its text in a paragraph of its own.
    const named = new Set([...copyright.matchAll(/^Files: .*\n(?:.*\n)*?License: (\S+)$/gm)].map((m) => m[1]));
    for (const license of named) {
      if (license.startsWith('LicenseRef-')) continue;
      expect(paragraphs.some((p) => p.startsWith(`License: ${license}\n `)), license).toBe(true);
    }
  });
});

describe('the packaged program', () => {
  const run = sandboxPerTest();

  it('starts on an empty folder, with the window class its desktop entry names and the icon from the theme', async () => {
    const program = join(root, 'usr/bin/velinto');
    // As if installed: the icon theme is searched in the package's share folder too.
    run.app = await startApp(run.sandbox, { XDG_DATA_DIRS: `${join(root, 'usr/share')}:/usr/local/share:/usr/share` }, [], program);
    await run.app.output.waitFor(new RegExp(`\\[kabuk\\] sunucusuz kip; notlar klasörü: ${run.sandbox.notes}\\n`));
    await pageRendered(run.app);
    const deadline = Date.now() + 15_000;
    while (!existsSync(join(run.sandbox.notes, 'kavrak.json')) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 100));
    expect(readFileSync(join(run.sandbox.notes, 'kavrak.json'), 'utf8')).toBe('{"bicim":"kavrak-klasor","surum":1}\n');

    expect(mainWindowClass()).toBe(`WM_CLASS(STRING) = "${APP_ID}", "${APP_ID}"`);
    // The theme had the icon: no image had to be written for the tray.
    expect(existsSync(join(run.sandbox.runtime, APP_ID, 'velinto.svg'))).toBe(false);
  });

  it('without an installed icon theme entry writes the icon for the tray into its runtime folder', async () => {
    const installedIcon = [`/usr/share`, `/usr/local/share`].some((share) =>
      existsSync(join(share, `icons/hicolor/scalable/apps/${APP_ID}.svg`)),
    );
    run.app = await startApp(run.sandbox, { XDG_DATA_DIRS: '/usr/local/share:/usr/share' }, [], join(root, 'usr/bin/velinto'));
    await pageRendered(run.app);
    expect(existsSync(join(run.sandbox.runtime, APP_ID, 'velinto.svg'))).toBe(!installedIcon);
  });
});
