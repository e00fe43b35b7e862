// Starts the real program under WebKitWebDriver and drives it through selenium-webdriver.
// The program is told to allow automation only because these tests give it a notes folder
// from outside (KAVRAK_KLASOR) together with --automation.
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { Builder, type WebDriver } from 'selenium-webdriver';
import { afterEach, beforeEach } from 'vitest';
import { descendants, findProgram, isRunning } from '../../bench/processTree';

export const binary = process.env.VELINTO_BINARY ?? join(process.cwd(), 'build', 'velinto');

/** A private home for one test: settings, webview data, notes and the instance socket. */
export class Sandbox {
  readonly root = mkdtempSync(join(tmpdir(), 'velinto-e2e-'));
  readonly home = join(this.root, 'home');
  readonly config = join(this.root, 'config');
  readonly runtime = join(this.root, 'runtime');
  readonly notes = join(this.root, 'notes');

  constructor() {
    for (const dir of [this.home, this.config, this.runtime]) mkdirSync(dir, { recursive: true });
    chmodSync(this.runtime, 0o700);
  }

  /** The environment the program runs with; `extra` wins. */
  env(extra: Record<string, string | undefined> = {}): NodeJS.ProcessEnv {
    const env: NodeJS.ProcessEnv = {
      ...process.env,
      HOME: this.home,
      XDG_CONFIG_HOME: this.config,
      XDG_RUNTIME_DIR: this.runtime,
      KAVRAK_KLASOR: this.notes,
      KAVRAK_SERVER: undefined,
      KAVRAK_CIHAZ: undefined,
      ...extra,
    };
    for (const key of Object.keys(env)) if (env[key] === undefined) delete env[key];
    return env;
  }

  remove(): void {
    // WebKit's helper processes may still be writing their data as they end: retry.
    rmSync(this.root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

/**
 * Makes a recorder the system's default handler for http, https and mailto addresses in the
 * sandbox: each address the program hands over is written as one line. `env` is what the
 * program must be started with for the handler to be found.
 */
export function recordSystemLinks(sandbox: Sandbox): { env: Record<string, string>; opened(): string[] } {
  const dataHome = join(sandbox.home, '.local', 'share');
  const log = join(sandbox.root, 'acilan-adresler.txt');
  const script = join(sandbox.root, 'adres-kaydi.sh');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  chmodSync(script, 0o755);
  mkdirSync(join(dataHome, 'applications'), { recursive: true });
  writeFileSync(
    join(dataHome, 'applications', 'adres-kaydi.desktop'),
    `[Desktop Entry]\nType=Application\nName=Adres kaydı\nExec=${script} %u\nNoDisplay=true\n` +
      'MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;\n',
  );
  writeFileSync(
    join(sandbox.config, 'mimeapps.list'),
    '[Default Applications]\n' +
      ['http', 'https', 'mailto'].map((scheme) => `x-scheme-handler/${scheme}=adres-kaydi.desktop\n`).join(''),
  );
  return {
    env: { XDG_DATA_HOME: dataHome },
    opened: () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter((line) => line !== '') : []),
  };
}

/** What a process printed, kept as it arrives. */
export class Output {
  stdout = '';
  stderr = '';
  attach(child: ChildProcess): void {
    child.stdout?.on('data', (chunk: Buffer) => (this.stdout += chunk.toString('utf8')));
    child.stderr?.on('data', (chunk: Buffer) => (this.stderr += chunk.toString('utf8')));
  }
  async waitFor(pattern: RegExp, timeoutMs = 10_000, stream: 'stdout' | 'stderr' = 'stdout'): Promise<RegExpMatchArray> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const match = this[stream].match(pattern);
      if (match) return match;
      if (Date.now() > deadline) throw new Error(`not printed: ${pattern}\nstdout: ${this.stdout}\nstderr: ${this.stderr}`);
      await new Promise((r) => setTimeout(r, 50));
    }
  }
}

async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      server.close(() => (typeof address === 'object' && address ? resolve(address.port) : reject(new Error('no port'))));
    });
  });
}

async function waitForDriver(port: number, timeoutMs = 10_000): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      const response = await fetch(`http://127.0.0.1:${port}/status`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    if (Date.now() > deadline) throw new Error('WebKitWebDriver did not start');
    await new Promise((r) => setTimeout(r, 50));
  }
}

export interface RunningApp {
  driver: WebDriver;
  output: Output;
  /** Calls a shell command from the page through the bridge; resolves to {ok, value} or {ok: false, error}. */
  invoke(command: string, args?: unknown, headers?: Record<string, string>): Promise<InvokeResult>;
  stop(): Promise<void>;
}

/** The sandbox of the test under way and the program started in it, if any. */
export interface TestRun {
  sandbox: Sandbox;
  app?: RunningApp;
}

/**
 * A new sandbox for every test of the file or `describe` block this is called in; after each
 * test the program started in it (`run.app`) is stopped, then the sandbox removed.
 */
export function sandboxPerTest(): TestRun {
  const run = {} as TestRun;
  beforeEach(() => {
    run.sandbox = new Sandbox();
  });
  afterEach(async () => {
    await run.app?.stop();
    run.app = undefined;
    run.sandbox.remove();
  });
  return run;
}

export type InvokeResult = { ok: true; value: unknown } | { ok: false; error: unknown };

/** Starts the program (`program`: the build's unless another is given) on the sandbox under a WebDriver session. */
export async function startApp(
  sandbox: Sandbox,
  env: Record<string, string | undefined> = {},
  args: string[] = [],
  program = binary,
): Promise<RunningApp> {
  const port = await freePort();
  const output = new Output();
  const webdriver = spawn('WebKitWebDriver', [`--port=${port}`], { env: sandbox.env(env), stdio: ['ignore', 'pipe', 'pipe'] });
  output.attach(webdriver);
  await waitForDriver(port);

  const capabilities = {
    browserName: 'Velinto',
    'webkitgtk:browserOptions': { binary: program, args: ['--automation', ...args] },
  };
  let driver: WebDriver;
  try {
    driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(capabilities).build();
  } catch (error) {
    webdriver.kill();
    throw new Error(`no session: ${String(error)}\nstdout: ${output.stdout}\nstderr: ${output.stderr}`);
  }

  return {
    driver,
    output,
    async invoke(command, callArgs, headers) {
      return (await driver.executeAsyncScript(
        `const [command, args, headers, done] = arguments;
         const payload = args && args.__bytes ? new Uint8Array(args.__bytes) : args;
         window.__kavrakInvoke(command, payload, headers ? { headers } : undefined).then(
           (value) => done({ ok: true, value: value instanceof ArrayBuffer ? { __bytes: Array.from(new Uint8Array(value)) } : value }),
           (error) => done({ ok: false, error }));`,
        command,
        callArgs ?? {},
        headers ?? null,
      )) as InvokeResult;
    },
    async stop() {
      // The program and the helper processes it started, taken while they still hang together:
      // once the program has ended, WebKit's helpers are no longer its children.
      const programPid = findProgram(basename(program).slice(0, 15), sandbox.root);
      const started = programPid === undefined ? [] : descendants(programPid);
      try {
        await driver.quit();
      } catch {
        // the program may be gone already
      }
      webdriver.kill();
      await new Promise((r) => webdriver.once('exit', r));
      // The program may outlive its session (still saving, or kept running in the tray as a
      // closed window is); a start before it has ended would hand over to it as a second launch
      // and never open a window of its own. Its helpers may still be writing their data into the
      // sandbox as they end. They all get 5 s to end, then they are ended.
      const deadline = Date.now() + 5_000;
      for (let left = started.filter(isRunning); left.length > 0; left = started.filter(isRunning)) {
        if (Date.now() > deadline) {
          for (const pid of left) {
            try {
              process.kill(pid, 'SIGKILL');
            } catch {
              // ended meanwhile
            }
          }
        }
        await new Promise((r) => setTimeout(r, 100));
      }
    },
  };
}

/** Runs the program directly (no WebDriver) and resolves when it exits. */
export function runBinary(sandbox: Sandbox, args: string[], env: Record<string, string | undefined> = {}, program = binary) {
  const output = new Output();
  const child = spawn(program, args, { env: sandbox.env(env), stdio: ['ignore', 'pipe', 'pipe'] });
  output.attach(child);
  const exited = new Promise<{ code: number | null; ms: number }>((resolve) => {
    const started = Date.now();
    child.once('exit', (code) => resolve({ code, ms: Date.now() - started }));
  });
  return { child, output, exited };
}

// Asks the window titled `title` to close as a window manager's close button does: the
// WM_DELETE_WINDOW message of the X11 protocol (through libX11, which GTK brings along).
const deleteWindowScript = String.raw`
import ctypes, sys
x = ctypes.cdll.LoadLibrary('libX11.so.6')
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [('type', ctypes.c_int), ('serial', ctypes.c_ulong), ('send_event', ctypes.c_int),
                ('display', ctypes.c_void_p), ('window', ctypes.c_ulong), ('message_type', ctypes.c_ulong),
                ('format', ctypes.c_int), ('data', ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [('xclient', ClientMessage), ('pad', ctypes.c_long * 24)]
display = x.XOpenDisplay(None)
sys.stdin.readline()  # ready in advance, so the close follows the go at once
for window in sys.argv[1:]:
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = int(window, 0)
    event.xclient.message_type = x.XInternAtom(display, b'WM_PROTOCOLS', 0)
    event.xclient.format = 32
    event.xclient.data[0] = x.XInternAtom(display, b'WM_DELETE_WINDOW', 0)
    x.XSendEvent(display, int(window, 0), 0, 0, ctypes.byref(event))
x.XFlush(display)
`;

/**
 * Prepares closing the window titled `title`; the returned function closes it at once
 * (the helper process is already running) and resolves when the message is sent.
 */
export function prepareWindowClose(title: string): () => Promise<void> {
  const tree = execFileSync('xwininfo', ['-root', '-children'], { encoding: 'utf8' });
  const windows = [...tree.matchAll(/^\s*(0x[0-9a-f]+) "([^"]*)"/gm)].filter((m) => m[2] === title).map((m) => m[1]);
  if (windows.length === 0) throw new Error(`no window titled ${title}:\n${tree}`);
  const helper = spawn('python3', ['-c', deleteWindowScript, ...windows], { stdio: ['pipe', 'ignore', 'inherit'] });
  const exited = new Promise<void>((resolve) => helper.once('exit', () => resolve()));
  return async () => {
    helper.stdin!.end('\n');
    await exited;
  };
}
