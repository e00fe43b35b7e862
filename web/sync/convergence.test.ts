import { describe, expect, it } from 'vitest';
import type { LocalBackend } from '../storage/LocalBackend';
import { startBackend, textOf, writeParagraph } from '../storage/testing/backendHelpers';
import { MemoryFolderStorage } from '../storage/testing/MemoryFolderStorage';
import { keylessKeyring } from '../storage/LockKeyring';
import { syncPathKind } from './fileKinds';
import { mergeDocFiles } from './mergeDocFiles';
import { SyncError } from './SyncError';
import type { SyncState } from './SyncState';
import { MemoryDrive } from './testing/MemoryDrive';
import { emptyState, passOver } from './testing/syncFixtures';
import { seededRandom } from '../storage/testing/seededRandom';

interface Device {
  name: string;
  storage: MemoryFolderStorage;
  backend: LocalBackend;
  state: SyncState;
  pass: Promise<void> | null;
}

/** Sync paths of a folder or drive, sorted. */
function syncPaths(paths: string[]): string[] {
  return paths.filter((path) => syncPathKind(path) && path !== 'BENIOKU.txt').sort();
}

async function runDevices(seed: number): Promise<void> {
  const random = seededRandom(seed);
  const chance = (p: number): boolean => random() < p;
  const pick = <T>(items: T[]): T => items[Math.floor(random() * items.length)];
  const drive = new MemoryDrive();
  let failing = true;
  drive.fail = (operation) => (failing && operation !== 'list' && chance(0.08) ? new SyncError('Google Drive isteği tamamlanamadı (503).') : null);
  const devices: Device[] = [];
  for (const name of ['A', 'B', 'C']) {
    const storage = new MemoryFolderStorage(name);
    devices.push({ name, storage, backend: await startBackend(storage), state: emptyState(), pass: null });
  }
  const typed: { page: string; token: string }[] = [];
  const sync = (device: Device): Promise<void> =>
    passOver(device.storage, drive, device.backend, device.state).then(
      async (counters) => {
        if (counters.downloaded + counters.merged + counters.removed > 0) await device.backend.refresh();
      },
      () => undefined,
    );

  for (let step = 0; step < 60; step++) {
    const device = pick(devices);
    const pages = device.backend.tree.activePages();
    if (chance(0.35) && device.pass === null) {
      // A pass runs on while this and other devices keep typing.
      device.pass = sync(device).finally(() => (device.pass = null));
    } else if (chance(0.15) || pages.length === 0) {
      const section = pick(device.backend.tree.tree().sections);
      await device.backend.tree.createPage({ sectionId: section.id, title: `S${step}` });
    } else {
      const page = pick(pages);
      const token = `t${step}x${device.name}`;
      await writeParagraph(device.backend, page.id, token);
      typed.push({ page: page.id, token });
    }
    if (chance(0.2)) await Promise.all(devices.map((each) => each.pass));
  }
  await Promise.all(devices.map((each) => each.pass));

  failing = false;
  for (const device of devices) await device.backend.flushAll();
  for (let round = 0; round < 3; round++) for (const device of devices) await sync(device);
  for (const device of devices) await device.backend.refresh();

  const expected = syncPaths(drive.names());
  for (const device of devices) {
    expect(syncPaths(device.storage.paths()), `files of ${device.name}`).toEqual(expected);
    for (const path of expected) {
      // Copies may differ in their headers; what must match is the content.
      const merged = await mergeDocFiles(device.storage.files.get(path)!.bytes, drive.get(path)!, device.name, keylessKeyring);
      expect(merged && { localStale: merged.localStale, remoteStale: merged.remoteStale }, `${path} on ${device.name}`).toEqual({ localStale: false, remoteStale: false });
    }
    for (const { page, token } of typed) expect(await textOf(device.backend, page), `${token} on ${device.name}`).toContain(token);
  }
}

describe('three devices through one drive', () => {
  it('converge on the same files with nothing typed lost, despite failures and overlapping passes', { timeout: 60000 }, async () => {
    const seeds = process.env.SYNC_SEED ? [Number(process.env.SYNC_SEED)] : [1, 2, 3, Date.now() % 100000];
    for (const seed of seeds) {
      console.log(`sync convergence seed ${seed} (replay with SYNC_SEED=${seed})`);
      await runDevices(seed);
    }
  });
});
