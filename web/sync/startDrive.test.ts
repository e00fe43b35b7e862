import { describe, expect, it, vi } from 'vitest';
import { FakeShell } from '../../tests/fakes/FakeShell';
import { MemoryFolderStorage } from '../storage/testing/MemoryFolderStorage';
import { resolveDriveSettings } from './providers/driveSettings';
import { getDrive, startDrive } from './startDrive';
import type { SyncStatus } from './SyncStatus';
import { FakeNotes } from './testing/syncFixtures';

describe('startDrive', () => {
  it('does nothing outside the shell, then starts one service that resumes from the vault and hears local changes', async () => {
    const storage = new MemoryFolderStorage('B');
    const notes = new FakeNotes();
    let callback: (() => void) | null = null;
    const deps = {
      storage: () => storage,
      onLocalChange: (given: (() => void) | null) => void (callback = given),
      settings: resolveDriveSettings({ googleClientId: 'istemci', dropboxAppKey: 'anahtar' }),
    };
    expect(startDrive(notes, { ...deps, invoke: () => null })).toBeNull();
    expect(getDrive()).toBeNull();

    const shell = new FakeShell();
    shell.vault.set('drive', JSON.stringify({ provider: 'dropbox', refreshToken: 'rt', account: 'hesap', folderId: 'uygulama-klasoru' }));
    const published: SyncStatus[] = [];
    vi.useFakeTimers();
    try {
      const service = startDrive(notes, { ...deps, invoke: () => shell.invoke })!;
      service.subscribe((status) => published.push(status));
      await vi.advanceTimersByTimeAsync(0);
      expect(getDrive()).toBe(service);
      expect(startDrive(notes, { ...deps, invoke: () => shell.invoke })).toBe(service);
      expect(published.map((status) => status.state)).toEqual(['off', 'idle']);
      expect(published[1]).toMatchObject({ account: 'hesap', provider: 'dropbox', providers: [{ id: 'google', name: 'Google Drive' }, { id: 'dropbox', name: 'Dropbox' }] });
      const localChanged = vi.spyOn(service, 'localChanged');
      callback!();
      expect(localChanged).toHaveBeenCalledTimes(1);
      await service.disconnect();
    } finally {
      vi.useRealTimers();
    }
  });
});
