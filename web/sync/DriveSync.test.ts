import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MemoryFolderStorage } from '../storage/testing/MemoryFolderStorage';
import type { SignInFlow } from './CloudProvider';
import { backoffDelay, DriveSync } from './DriveSync';
import { SIGN_IN_CANCELLED } from './providers/ShellSignInFlow';
import { SyncError } from './SyncError';
import type { SyncStatus } from './SyncStatus';
import { MemoryDrive, MemoryProvider } from './testing/MemoryDrive';
import { FakeNotes } from './testing/syncFixtures';

const STORED = JSON.stringify({ provider: 'google', refreshToken: 'rt-1', account: 'deneme@example.com', folderId: 'klasor-1' });

class MemoryVault {
  constructor(public text: string | null = null) {}
  async read() {
    return this.text;
  }
  async write(text: string) {
    this.text = text;
  }
  async clear() {
    this.text = null;
  }
}

/** A sign-in whose answer the test decides. */
class TestSignIn implements SignInFlow {
  answer: () => Promise<URLSearchParams> = async () => new URLSearchParams('code=rt-yeni');
  cancelled = 0;
  async begin() {
    return 'http://127.0.0.1:1';
  }
  async open() {}
  wait() {
    return this.answer();
  }
  async cancel() {
    this.cancelled++;
  }
}

let storage: MemoryFolderStorage;
let drive: MemoryDrive;
let notes: FakeNotes;
let vault: MemoryVault;
let signIn: TestSignIn;
let sync: DriveSync;
let states: SyncStatus['state'][];

function build(stored: string | null = STORED): void {
  storage = new MemoryFolderStorage('B');
  drive = new MemoryDrive();
  notes = new FakeNotes();
  vault = new MemoryVault(stored);
  signIn = new TestSignIn();
  sync = new DriveSync({ notes, storage, providers: [new MemoryProvider(drive), new MemoryProvider(drive, 'dropbox')], vault, signIn });
  states = [];
  sync.subscribe((status) => states.push(status.state));
}

/** Lets the timers run to `ms` and every promise settle on the way. */
async function advance(ms: number): Promise<void> {
  await vi.advanceTimersByTimeAsync(ms);
}

beforeEach(() => {
  vi.useFakeTimers();
  build();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('start-up', () => {
  it('resumes a stored connection with a pass after 1.5 s and keeps its state per account and folder', async () => {
    storage.put(`resimler/7d0c4a9e-1f2b-4c3d-8e5f-6a7b00000001.png`, new Uint8Array([1]));
    await sync.start();
    expect(sync.getStatus()).toMatchObject({ state: 'idle', account: 'deneme@example.com', provider: 'google', providers: [{ id: 'google', name: 'Google Drive' }, { id: 'dropbox', name: 'Dropbox' }] });
    await advance(1499);
    expect(drive.calls.list).toBe(0);
    await advance(1);
    expect(drive.calls.list).toBe(1);
    expect(states).toEqual(['off', 'idle', 'syncing', 'idle']);
    expect(sync.getStatus().lastSync).toBe(Date.now());
    const saved = JSON.parse(new TextDecoder().decode(storage.files.get('esitleme/B.json')!.bytes));
    expect(saved.account).toBe('deneme@example.com/klasor-1');
    expect(Object.keys(saved.files)).toEqual(['resimler/7d0c4a9e-1f2b-4c3d-8e5f-6a7b00000001.png']);
    await advance(60000);
    expect(drive.calls.list).toBe(2);
  });

  it('publishes what the last pass skipped, and whether the drive keeps what it erases', async () => {
    drive = new MemoryDrive(true);
    vault.text = JSON.stringify({ provider: 'dropbox', refreshToken: 'rt-1', account: 'deneme@example.com', folderId: 'klasor-1' });
    sync = new DriveSync({ notes, storage, providers: [new MemoryProvider(new MemoryDrive()), new MemoryProvider(drive, 'dropbox')], vault, signIn });
    drive.add('RESIMLER/7D0C4A9E-1F2B-4C3D-8E5F-6A7B00000001.PNG', new Uint8Array([1]));
    await sync.start();
    expect(sync.getStatus()).toMatchObject({ state: 'idle', provider: 'dropbox', skipped: [], keepsErased: true });
    await advance(1500);
    expect(sync.getStatus()).toMatchObject({ state: 'idle', skipped: ['RESIMLER/7D0C4A9E-1F2B-4C3D-8E5F-6A7B00000001.PNG'] });
    drive.files.splice(0);
    await advance(60000);
    expect(sync.getStatus()).toMatchObject({ state: 'idle', skipped: [] });
    await sync.disconnect();
    expect(sync.getStatus()).toMatchObject({ state: 'off', keepsErased: false });
  });

  it('stays off without a usable stored connection', async () => {
    for (const stored of [null, 'bozuk', JSON.stringify({ refreshToken: 'rt', account: '', folderId: 'k' }), JSON.stringify({ provider: 'onedrive', refreshToken: 'rt', account: 'a', folderId: 'k' })]) {
      build(stored);
      await sync.start();
      await advance(120000);
      expect(sync.getStatus().state).toBe('off');
      expect(drive.calls.list).toBe(0);
    }
  });
});

describe('scheduling', () => {
  it('syncs 4 s after the first of a burst of local changes', async () => {
    await sync.start();
    await advance(1500);
    sync.localChanged();
    await advance(3000);
    sync.localChanged();
    await advance(999);
    expect(drive.calls.list).toBe(1);
    await advance(1);
    expect(drive.calls.list).toBe(2);
  });

  it('follows a pass with changes during it by exactly one more pass 4 s after it ends', async () => {
    await sync.start();
    let release!: () => void;
    drive.hold = new Promise((resolve) => (release = resolve));
    await advance(1500);
    expect(sync.getStatus().state).toBe('syncing');
    sync.localChanged();
    sync.localChanged();
    const joined = sync.syncNow();
    await advance(10000);
    expect(drive.calls.list).toBe(1);
    drive.hold = null;
    release();
    await joined;
    await advance(3999);
    expect(drive.calls.list).toBe(1);
    await advance(1);
    expect(drive.calls.list).toBe(2);
    await advance(59999);
    expect(drive.calls.list).toBe(2);
    await advance(1);
    expect(drive.calls.list).toBe(3);
  });

  it('backs off 15 s doubling to 300 s after failures, and a local change brings the retry forward', async () => {
    expect([1, 2, 3, 4, 5, 6, 9].map(backoffDelay)).toEqual([15000, 30000, 60000, 120000, 240000, 300000, 300000]);
    drive.fail = (operation) => (operation === 'list' ? new SyncError('Google Drive isteği tamamlanamadı (503).') : null);
    await sync.start();
    await advance(1500);
    expect(sync.getStatus()).toMatchObject({ state: 'error', message: 'Google Drive isteği tamamlanamadı (503).' });
    await advance(15000);
    expect(drive.calls.list).toBe(2);
    await advance(29999);
    expect(drive.calls.list).toBe(2);
    sync.localChanged();
    await advance(4000);
    expect(drive.calls.list).toBe(3);
    drive.fail = () => null;
    await advance(60000);
    expect(sync.getStatus()).toMatchObject({ state: 'idle', message: null });
    // The count started afresh: the next failure waits 15 s again.
    drive.fail = (operation) => (operation === 'list' ? new Error('kopuk') : null);
    const before = drive.calls.list;
    await advance(60000);
    await advance(15000);
    expect(drive.calls.list).toBe(before + 2);
  });

  it('stops in "expired" after a lost grant, and local changes schedule nothing', async () => {
    drive.fail = () => new SyncError('Google bağlantısının süresi doldu ya da izin geri alındı.', 'auth');
    await sync.start();
    await advance(1500);
    expect(sync.getStatus()).toMatchObject({ state: 'expired', message: 'Google bağlantısının süresi doldu ya da izin geri alındı.' });
    sync.localChanged();
    await advance(600000);
    expect(drive.calls.list).toBe(1);
  });
});

describe('connecting', () => {
  it('signs in, stores the connection, syncs, and syncs again when the welcome notebook went', async () => {
    build(null);
    notes.seedDropped = true;
    await sync.connect('dropbox');
    expect(JSON.parse(vault.text!)).toEqual({ provider: 'dropbox', refreshToken: 'rt-yeni', account: 'deneme@example.com', folderId: 'klasor-1' });
    expect(states).toEqual(['off', 'connecting', 'idle', 'syncing', 'idle', 'syncing', 'idle']);
    expect(sync.getStatus()).toMatchObject({ provider: 'dropbox', account: 'deneme@example.com' });
    expect(drive.calls.list).toBe(2);
  });

  it('puts the earlier status back: quietly when cancelled, with the message otherwise', async () => {
    build(null);
    signIn.answer = () => Promise.reject(new SyncError(SIGN_IN_CANCELLED, 'fatal'));
    await sync.connect();
    expect(sync.getStatus()).toMatchObject({ state: 'off', message: null, provider: null });
    signIn.answer = () => Promise.reject(new SyncError('Tarayıcıdan yanıt gelmedi. Yeniden dene.', 'fatal'));
    await expect(sync.connect()).rejects.toThrow('Tarayıcıdan yanıt gelmedi.');
    expect(sync.getStatus()).toMatchObject({ state: 'off', message: 'Tarayıcıdan yanıt gelmedi. Yeniden dene.' });
    expect(vault.text).toBeNull();
    await sync.cancelConnect();
    expect(signIn.cancelled).toBe(1);
  });

  it('cannot connect without a sign-in flow or with an unknown provider', async () => {
    const bare = new DriveSync({ notes, storage, providers: [new MemoryProvider(drive)], vault, signIn: null });
    await expect(bare.connect()).rejects.toThrow('Drive bağlantısı bu ortamda kurulamıyor.');
    await expect(sync.connect('onedrive')).rejects.toThrow('Drive bağlantısı bu ortamda kurulamıyor.');
  });

  it('disconnects during a pass without reporting it, deleting nothing', async () => {
    storage.put('BENIOKU.txt', new Uint8Array([1]));
    await sync.start();
    let release!: () => void;
    drive.hold = new Promise((resolve) => (release = resolve));
    await advance(1500);
    const pass = sync.syncNow();
    await sync.disconnect();
    drive.hold = null;
    release();
    await pass;
    expect(sync.getStatus()).toMatchObject({ state: 'off', account: null, provider: null, lastSync: null });
    expect(vault.text).toBeNull();
    expect(drive.calls.upload).toBe(0);
    expect(storage.files.has('BENIOKU.txt')).toBe(true);
    await advance(600000);
    expect(drive.calls.list).toBe(1);
  });
});
