import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { FakeGoogleDrive } from '../../tests/fakes/FakeGoogleDrive';
import { FakeShell } from '../../tests/fakes/FakeShell';
import type { LocalBackend } from '../storage/LocalBackend';
import { postPage, startBackend, textOf, writeParagraph } from '../storage/testing/backendHelpers';
import { MemoryFolderStorage } from '../storage/testing/MemoryFolderStorage';
import { DriveSync } from './DriveSync';
import { shellDriveServices } from './providers/shellDriveServices';
import { fakeGoogleSettings } from './testing/fakeGoogleSettings';

let drive: FakeGoogleDrive;

beforeEach(async () => {
  drive = await new FakeGoogleDrive().start();
});

afterEach(async () => {
  await drive.close();
});

/** A device with its own folder, shell and sync service, talking to the Google fake directly. */
async function device(name: string): Promise<{ backend: LocalBackend; storage: MemoryFolderStorage; sync: DriveSync }> {
  const storage = new MemoryFolderStorage(name);
  const backend = await startBackend(storage);
  const services = shellDriveServices(new FakeShell().invoke, fakeGoogleSettings(drive.origin));
  const sync = new DriveSync({ notes: backend, storage, providers: services.providers, vault: services.vault, signIn: services.signIn });
  return { backend, storage, sync };
}

describe('sync through the Google Drive fake', () => {
  it('brings a page written on one device to another, and drops the untouched welcome notebook of the joining one', async () => {
    const one = await device('A');
    const two = await device('B');
    const section = one.backend.tree.tree().sections[0];
    const page = await postPage(one.backend, { sectionId: section.id, title: 'Ortak' });
    await writeParagraph(one.backend, page.id, 'birinci cihazdan');

    await one.sync.connect();
    expect(one.sync.getStatus()).toMatchObject({ state: 'idle', account: 'deneme@example.com', provider: 'google' });
    await two.sync.connect();
    expect(two.sync.getStatus().state).toBe('idle');
    expect(await textOf(two.backend, page.id)).toContain('birinci cihazdan');
    // B joined existing notes: only A's welcome notebook is left, on both sides once A syncs.
    await writeParagraph(two.backend, page.id, 'ikinci cihazdan');
    await two.sync.syncNow();
    await one.sync.syncNow();
    expect(await textOf(one.backend, page.id)).toContain('ikinci cihazdan');
    expect(one.backend.tree.tree().notebooks.map((notebook) => notebook.id)).toEqual(two.backend.tree.tree().notebooks.map((notebook) => notebook.id));
    expect(one.backend.tree.tree().notebooks).toHaveLength(1);
    const folder = [...drive.files.values()].find((file) => file.appProperties.kavrak === 'klasor')!;
    const names = [...drive.contents(folder.id).keys()];
    expect(names).toEqual(expect.arrayContaining(['agac/A.yjs', 'agac/B.yjs', `sayfalar/${page.id}/A.yjs`, `sayfalar/${page.id}/B.yjs`, 'BENIOKU.txt']));
    expect(names.some((name) => name.startsWith('esitleme/') || name === 'kavrak.json')).toBe(false);
  });
});
