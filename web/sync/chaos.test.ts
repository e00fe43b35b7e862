import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../storage/ApiError';
import { SEALED_MARK } from '../storage/folderLayout';
import { encodeFrame } from '../storage/frame';
import type { LocalBackend } from '../storage/LocalBackend';
import { startBackend, textOf, writeParagraph } from '../storage/testing/backendHelpers';
import { MemoryFolderStorage } from '../storage/testing/MemoryFolderStorage';
import { seededRandom } from '../storage/testing/seededRandom';
import type { RemoteEntry, RemoteFolder } from './CloudProvider';
import { notesHooks } from './runPass';
import { SyncError } from './SyncError';
import { loadSyncState, saveSyncState, type SyncState } from './SyncState';
import { syncPass } from './syncPass';
import { MemoryDrive } from './testing/MemoryDrive';

const ACCOUNT = 'hesap/klasor';
const PASSWORD = 'ortak şifre';
const START = Date.UTC(2025, 2, 1);

interface Device {
  name: string;
  storage: MemoryFolderStorage;
  backend: LocalBackend;
  state: SyncState;
}

interface Run {
  drive: MemoryDrive;
  devices: Device[];
  /** Every text a device saved, with the page it went into. */
  saved: { device: string; page: string; token: string }[];
  log: string[];
}

type Random = () => number;

/**
 * The drive as the network shows it: a request may fail before it reaches the drive (500, or
 * 429 with a Retry-After the engine does not need), or after the drive did it, when the answer
 * is lost with the connection. Replacing is Google's: a new file, then the old one erased.
 */
class FaultyDrive implements RemoteFolder {
  faulty = true;
  constructor(
    private readonly drive: MemoryDrive,
    private readonly random: Random,
    private readonly log: string[],
  ) {}

  private async call<T>(what: string, action: () => Promise<T>): Promise<T> {
    const roll = this.faulty ? this.random() : 1;
    if (roll < 0.03) throw this.fault(what, 'Google Drive isteği tamamlanamadı (500).');
    if (roll < 0.05) throw this.fault(what, 'Google Drive isteği tamamlanamadı (429).');
    const answer = await action();
    if (roll < 0.08) throw this.fault(what, "Google Drive'a ulaşılamıyor. İnternet bağlantını denetle.");
    return answer;
  }

  private fault(what: string, message: string): SyncError {
    this.log.push(`   drive fault on ${what}: ${message}`);
    return new SyncError(message);
  }

  list(): Promise<RemoteEntry[]> {
    return this.call('list', () => this.drive.list());
  }
  download(entry: RemoteEntry): Promise<Uint8Array> {
    return this.call(`download ${entry.name}`, () => this.drive.download(entry));
  }
  upload(name: string, bytes: Uint8Array, existing?: RemoteEntry): Promise<RemoteEntry> {
    return this.call(`upload ${name}`, () => this.drive.upload(name, bytes, existing));
  }
  remove(entry: RemoteEntry): Promise<void> {
    return this.call(`remove ${entry.name}`, () => this.drive.remove(entry));
  }
  erase(entry: RemoteEntry): Promise<void> {
    return this.call(`erase ${entry.name}`, () => this.drive.erase(entry));
  }
  async replace(name: string, bytes: Uint8Array, existing: RemoteEntry): Promise<RemoteEntry> {
    const fresh = await this.upload(name, bytes);
    await this.erase(existing);
    return fresh;
  }
}

const pickFrom = <T,>(items: T[], random: Random): T | undefined => (items.length === 0 ? undefined : items[Math.floor(random() * items.length)]);

/**
 * Bytes as damage or a hostile peer leaves them: cut short, one byte flipped, replaced by junk,
 * or a frame that claims to be sealed with one of `locks` (or a made-up one) over junk.
 */
function damage(bytes: Uint8Array, random: Random, locks: string[]): { bytes: Uint8Array; how: string } {
  const roll = random();
  if (roll < 0.2) {
    const lock = pickFrom([...locks, 'uydurma-kilit'], random)!;
    return { bytes: encodeFrame({ kilit: lock }, new Uint8Array([...SEALED_MARK, ...new Uint8Array(100).fill(1)])), how: `claims lock ${lock}` };
  }
  if (roll < 0.5) return { bytes: bytes.slice(0, Math.floor(bytes.length * random())), how: 'cut short' };
  if (roll < 0.8 && bytes.length > 0) {
    const copy = bytes.slice();
    const at = Math.floor(random() * copy.length);
    copy[at] ^= 0xff;
    return { bytes: copy, how: `byte ${at} flipped` };
  }
  return { bytes: new TextEncoder().encode('<html>bozuk</html>'), how: 'replaced by junk' };
}

/** A document path's writer, from `…/<device>.yjs`; null for other paths. */
function writerOf(path: string): string | null {
  const match = /(?:^agac|^sayfalar\/[^/]+)\/([A-Za-z0-9]+)\.yjs$/.exec(path);
  return match ? match[1] : null;
}

async function restart(device: Device): Promise<void> {
  device.backend.stop();
  device.backend = await startBackend(device.storage);
  device.state = await loadSyncState(device.storage, device.name, ACCOUNT);
}

/**
 * One pass of a device over the faulty drive; with `killAfter` the device dies after that many
 * paths, before the pass writes its record, and comes back from what its folder holds.
 */
async function pass(device: Device, remote: RemoteFolder, killAfter: number | null): Promise<string> {
  let paths = 0;
  let outcome: string;
  try {
    const result = await syncPass({
      storage: device.storage,
      remote,
      state: device.state,
      device: device.name,
      ...notesHooks(device.backend),
      checkpoint: () => saveSyncState(device.storage, device.name, device.state),
      cancelled: () => killAfter !== null && paths++ >= killAfter,
    });
    outcome = `+${result.uploaded} ↓${result.downloaded} ⇄${result.merged} -${result.removed}${result.skipped.length ? ` skipped ${result.skipped.join(', ')}` : ''}`;
  } catch (error) {
    outcome = `failed: ${error instanceof Error ? error.message : String(error)}`;
  }
  if (killAfter !== null) {
    await restart(device);
    return `${outcome}, killed after ${killAfter} paths`;
  }
  await saveSyncState(device.storage, device.name, device.state);
  await device.backend.refresh();
  return outcome;
}

type Op = (run: Run, device: Device, random: Random, remote: FaultyDrive) => Promise<string | null>;

const ops: [number, Op][] = [
  [
    10,
    async (run, device, random) => {
      const page = pickFrom(device.backend.tree.tree().pages, random);
      if (!page) return null;
      const token = `metin-${run.saved.length}-${device.name}-gizlenmeli`;
      await writeParagraph(device.backend, page.id, token);
      run.saved.push({ device: device.name, page: page.id, token });
      return `type ${token} into ${page.id}`;
    },
  ],
  [
    2,
    async (_, device, random) => {
      const section = pickFrom(device.backend.tree.tree().sections, random);
      if (!section) return null;
      return `page ${(await device.backend.tree.createPage({ sectionId: section.id, title: 'Sayfa' })).id}`;
    },
  ],
  [8, async (_, device, random, remote) => `pass: ${await pass(device, remote, random() < 0.2 ? Math.floor(random() * 12) : null)}`],
  [
    3,
    async (run, device, random) => {
      if (random() < 0.5) {
        const file = pickFrom(run.drive.files, random);
        if (!file) return null;
        const { bytes, how } = damage(file.bytes, random, device.backend.lockIds());
        file.bytes = bytes;
        return `drive object ${file.name} ${how}`;
      }
      const theirs = device.storage.paths().filter((path) => writerOf(path) !== null && writerOf(path) !== device.name);
      const path = pickFrom(theirs, random);
      if (!path) return null;
      const { bytes, how } = damage(device.storage.files.get(path)!.bytes, random, device.backend.lockIds());
      device.storage.put(path, bytes);
      return `${path} in the folder ${how}`;
    },
  ],
  [
    1,
    async (_, device, random) => {
      const section = pickFrom(device.backend.tree.tree().sections.filter((row) => row.parentId === null && !row.lock), random);
      if (!section) return null;
      await device.backend.handle('POST', `/api/sections/${section.id}/lock`, { password: PASSWORD });
      await device.backend.handle('POST', `/api/sections/${section.id}/lock`, { confirm: true });
      return `lock ${section.id}`;
    },
  ],
  [1, async (_, device) => `close all → ${JSON.stringify(await device.backend.handle('POST', '/api/locks/close'))}`],
  [
    1,
    async (_, device, random) => {
      const section = pickFrom(device.backend.tree.tree().sections.filter((row) => row.lock === 'closed'), random);
      if (!section) return null;
      await device.backend.handle('POST', `/api/sections/${section.id}/unlock`, { password: PASSWORD });
      return `unlock ${section.id}`;
    },
  ],
  [2, async (_, device) => (await restart(device), 'killed and restarted')],
];

async function play(seed: number, steps: number): Promise<Run> {
  vi.setSystemTime(START);
  const random = seededRandom(seed);
  const id = () => {
    const hex = Array.from({ length: 32 }, () => Math.floor(random() * 16).toString(16)).join('');
    return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-4${hex.slice(13, 16)}-8${hex.slice(17, 20)}-${hex.slice(20)}`;
  };
  vi.spyOn(crypto, 'randomUUID').mockImplementation(() => id() as ReturnType<typeof crypto.randomUUID>);
  const drive = new MemoryDrive();
  const run: Run = { drive, devices: [], saved: [], log: [] };
  const remote = new FaultyDrive(drive, random, run.log);
  for (const name of ['A', 'B', 'C']) {
    const storage = new MemoryFolderStorage(name);
    run.devices.push({ name, storage, backend: await startBackend(storage), state: { account: ACCOUNT, files: Object.create(null) } });
  }
  const total = ops.reduce((sum, [weight]) => sum + weight, 0);
  for (let step = 0; step < steps; step++) {
    vi.setSystemTime(START + (step + 1) * 1000);
    const device = run.devices[Math.floor(random() * run.devices.length)];
    let roll = random() * total;
    const op = ops.find(([weight]) => (roll -= weight) < 0)![1];
    try {
      const done = await op(run, device, random, remote);
      if (done) run.log.push(`${device.name}: ${done}`);
    } catch (error) {
      // Refusals (a page behind a closed lock) are the service's rules at work; anything else is a fault.
      if (!(error instanceof ApiError)) throw error;
      run.log.push(`${device.name}: refused (${error.message})`);
    }
  }

  // The faults end; every device opens every lock it knows and syncs until all is in line.
  remote.faulty = false;
  for (let round = 0; round < 4; round++) {
    for (const device of run.devices) {
      for (const section of device.backend.tree.records().sections) {
        if (section.parentId === null && device.backend.tree.sectionClosed(section.id)) {
          await device.backend.handle('POST', `/api/sections/${section.id}/unlock`, { password: PASSWORD }).catch(() => undefined);
        }
      }
      await device.backend.flushAll();
      run.log.push(`${device.name}: final pass: ${await pass(device, remote, null)}`);
      await device.backend.settler.run(true);
    }
  }
  return run;
}

async function check(run: Run): Promise<void> {
  for (const { device: name, page, token } of run.saved) {
    const device = run.devices.find((candidate) => candidate.name === name)!;
    expect(`${page} on ${name}: ${await textOf(device.backend, page)}`).toContain(token);
  }
  // No text of a page behind a lock lies readable in any folder, any drive file, revision or trash.
  const everything = [
    ...run.drive.everything().map(({ where, bytes }) => ({ where: `drive: ${where}`, bytes })),
    ...run.devices.flatMap((device) => [...device.storage.files].map(([path, file]) => ({ where: `${path} on ${device.name}`, bytes: file.bytes }))),
  ];
  for (const device of run.devices) {
    for (const { page, token } of run.saved) {
      if (device.backend.tree.pageLock(page) === null) continue;
      const found = everything.filter(({ bytes }) => Buffer.from(bytes).includes(token)).map(({ where }) => where);
      if (found.length > 0) throw new Error(`${token} of page ${page}, locked on ${device.name}, lies in the clear in: ${found.join(', ')}`);
    }
  }
}

async function survives(seed: number, steps: number): Promise<void> {
  let run: Run | null = null;
  try {
    run = await play(seed, steps);
    await check(run);
    if (process.env.CHAOS_LOG) console.log(run.log.join("\n"));
  } catch (error) {
    const ops = run ? `\n${run.log.join('\n')}` : '';
    throw new Error(`chaos seed ${seed} failed: ${String(error)}${ops}`);
  }
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** Seeds that once failed; they stay as regression cases. */
const REGRESSIONS: number[] = [
  // A byte flipped in a plain version on the drive: every device skipped it, so it kept a locked
  // page's text in the clear after the section was locked.
  107,
  // A junk copy of a device's own page file that named a known lock and had a box of the right
  // shape: the device took it for a seal made elsewhere and lost its own text.
  200,
  // A junk copy of a device's own page file on the drive was skipped for good, and the file's
  // revisions kept the text from before its section was locked.
  207,
  220,
];
/** A fixed set, so runs repeat; `CHAOS_SEEDS=5,6,7` replays or explores others. */
const SEEDS = process.env.CHAOS_SEEDS ? process.env.CHAOS_SEEDS.split(',').map(Number) : [11, 22, 33, 44];

describe('devices, one drive, damage, faults and kills', () => {
  it.each(REGRESSIONS)('regression: seed %i', async (seed) => {
    await survives(seed, 70);
  });
  it.each(SEEDS)('seed %i: every saved text stays in its device’s view, and no locked text lies in the clear', async (seed) => {
    await survives(seed, 70);
  });
});
