import type { FolderStorage } from '../storage/FolderStorage';
import type { CloudProvider, ProviderAuth, RemoteFolder, SignInFlow } from './CloudProvider';
import type { SyncKeyring } from './mergeDocFiles';
import { parseDriveConnection, type DriveConnection } from './providers/DriveConnection';
import { SIGN_IN_CANCELLED } from './providers/ShellSignInFlow';
import { SyncError } from './SyncError';
import { runPass } from './runPass';
import { StatusPublisher, type SyncStatus } from './SyncStatus';

/** What the sync service needs of the local notes service. */
export interface SyncNotes {
  /** Resolves once the notes are loaded. */
  readonly ready: Promise<void>;
  /** Ids of pages deleted for good. */
  purgedIds(): string[];
  /** Ids of images whose section is locked. */
  sealedImageIds(): string[];
  /** Ids of the section locks the tree records (removed ones included). */
  lockIds(): string[];
  readonly keyring: SyncKeyring;
  /** Reloads the tree and the open pages from disk. */
  refresh(): Promise<void>;
  /** Removes this device's untouched welcome notebook; answers whether it removed anything. */
  dropPristineSeed(): Promise<boolean>;
}

/** Where the connection is kept between page loads. */
export interface ConnectionStore {
  read(): Promise<string | null>;
  write(text: string): Promise<void>;
  clear(): Promise<void>;
}

/** How a {@link DriveSync} is set up. */
export interface DriveSyncOptions {
  notes: SyncNotes;
  /** The notes folder without change notification, so the service's own writes are not local changes. */
  storage: FolderStorage;
  providers: CloudProvider[];
  vault: ConnectionStore;
  /** The browser sign-in; without one the service cannot connect. */
  signIn: SignInFlow | null;
  /** Delay of the pass after a local change. Default 4000 ms. */
  localDelay?: number;
  /** Interval of passes while nothing happens locally. Default 60000 ms. */
  pollInterval?: number;
  /** The drive folder's name. Default "Velinto". */
  folderName?: string;
}

/** The current connection; a pass belongs to the one it started with. */
export interface Connection {
  provider: CloudProvider;
  auth: ProviderAuth;
  remote: RemoteFolder;
  account: string;
  folderId: string;
}

/** Delay of the first pass after start-up with a stored connection. */
const START_DELAY = 1500;
const BACKOFF_FIRST = 15000;
const BACKOFF_MAX = 300000;

/** The back-off after the f-th failure in a row: 15 s doubling up to 300 s. */
export function backoffDelay(failures: number): number {
  return Math.min(BACKOFF_MAX, BACKOFF_FIRST * 2 ** Math.min(failures - 1, 5));
}

/**
 * Mirrors the notes folder into a folder of the connected cloud drive. It keeps one connection,
 * runs at most one pass at a time and keeps one timer: a pass 4 s after a local change, every
 * 60 s otherwise, and after failures with a growing back-off. A lost grant stops it until the
 * user connects again. Its status is observable for the screens.
 */
export class DriveSync {
  private readonly status: StatusPublisher;
  private readonly localDelay: number;
  private readonly pollInterval: number;
  private readonly folderName: string;
  private connection: Connection | null = null;
  private running: Promise<void> | null = null;
  private again = false;
  private failures = 0;
  private timer: { handle: ReturnType<typeof setTimeout>; due: number } | null = null;

  constructor(private readonly options: DriveSyncOptions) {
    this.localDelay = options.localDelay ?? 4000;
    this.pollInterval = options.pollInterval ?? 60000;
    this.folderName = options.folderName ?? 'Velinto';
    this.status = new StatusPublisher({
      state: 'off',
      account: null,
      lastSync: null,
      message: null,
      provider: null,
      providers: options.providers.map(({ id, name }) => ({ id, name })),
      skipped: [],
      keepsErased: false,
    });
  }

  getStatus(): SyncStatus {
    return this.status.get();
  }

  subscribe(listener: (status: SyncStatus) => void): () => void {
    return this.status.subscribe(listener);
  }

  /** Resumes the connection kept in the vault, if there is a usable one; otherwise stays off. */
  async start(): Promise<void> {
    const text = await this.options.vault.read().catch(() => null);
    const stored = parseDriveConnection(text);
    const provider = stored && this.options.providers.find((candidate) => candidate.id === stored.provider);
    if (!stored || !provider) return;
    const auth = provider.newAuth(stored.refreshToken);
    this.connection = { provider, auth, remote: provider.remote(auth, stored.folderId), account: stored.account, folderId: stored.folderId };
    this.status.set({ state: 'idle', account: stored.account, provider: provider.id, message: null, skipped: [], keepsErased: provider.keepsErased });
    this.schedule(START_DELAY);
  }

  /**
   * Signs in with the provider (the first one by default), keeps the connection and syncs. A
   * cancelled sign-in puts the earlier status back quietly; another failure puts it back with the
   * failure's message and fails.
   */
  async connect(providerId?: string): Promise<void> {
    const providers = this.options.providers;
    const provider = providerId === undefined ? providers[0] : providers.find((candidate) => candidate.id === providerId);
    const signIn = this.options.signIn;
    if (!signIn || !provider) throw new SyncError('Drive bağlantısı bu ortamda kurulamıyor.', 'fatal');
    const before = this.status.get();
    this.status.set({ state: 'connecting', provider: provider.id, message: null });
    try {
      const auth = provider.newAuth();
      const refreshToken = await auth.authorize(signIn);
      const { account, folderId } = await provider.open(auth, this.folderName);
      const stored: DriveConnection = { provider: provider.id, refreshToken, account, folderId };
      await this.options.vault.write(JSON.stringify(stored));
      this.cancelTimer();
      this.connection = { provider, auth, remote: provider.remote(auth, folderId), account, folderId };
      this.failures = 0;
      this.status.set({ state: 'idle', account, provider: provider.id, lastSync: null, message: null, skipped: [], keepsErased: provider.keepsErased });
    } catch (error) {
      const message = error instanceof Error ? error.message : 'Beklenmeyen bir hata oldu.';
      if (message === SIGN_IN_CANCELLED) {
        this.status.restore(before);
        return;
      }
      this.status.restore({ ...before, message });
      throw error;
    }
    // A pass of the previous connection ends at its next path; the new one must not join it.
    if (this.running) await this.running;
    await this.syncNow();
    if (this.status.get().state !== 'idle') return;
    if (await this.options.notes.dropPristineSeed().catch(() => false)) await this.syncNow();
  }

  /** Cancels a pending sign-in; failures are ignored. */
  async cancelConnect(): Promise<void> {
    await this.options.signIn?.cancel().catch(() => undefined);
  }

  /** Forgets the connection on this device; nothing is deleted on either side and the grant stays valid. */
  async disconnect(): Promise<void> {
    this.connection = null;
    this.cancelTimer();
    this.status.set({ state: 'off', account: null, provider: null, lastSync: null, message: null, skipped: [], keepsErased: false });
    await this.options.vault.clear().catch(() => undefined);
  }

  /** A file of the notes folder was written or removed by this device. */
  localChanged(): void {
    if (this.running) this.again = true;
    else this.schedule(this.localDelay);
  }

  /** Runs a pass now, or answers the running one; without a connection answers at once. */
  syncNow(): Promise<void> {
    if (this.running) return this.running;
    const connection = this.connection;
    if (!connection) return Promise.resolve();
    this.cancelTimer();
    this.running = this.run(connection).finally(() => {
      this.running = null;
      if (this.again) {
        this.again = false;
        this.schedule(this.localDelay);
      } else if (this.status.get().state === 'idle') {
        this.schedule(this.pollInterval);
      }
    });
    return this.running;
  }


  private async run(connection: Connection): Promise<void> {
    this.status.set({ state: 'syncing', message: null });
    const current = (): boolean => this.connection === connection;
    try {
      const { changed, skipped } = await runPass(this.options, connection, () => !current());
      if (!current()) return;
      if (changed) await this.options.notes.refresh().catch(() => undefined);
      this.failures = 0;
      this.status.set({ state: 'idle', lastSync: Date.now(), message: null, skipped });
    } catch (error) {
      if (!current()) return;
      const message = error instanceof Error ? error.message : 'Beklenmeyen bir hata oldu.';
      if (error instanceof SyncError && error.kind === 'auth') {
        this.cancelTimer();
        this.status.set({ state: 'expired', message });
        return;
      }
      this.failures++;
      this.status.set({ state: 'error', message });
      this.schedule(backoffDelay(this.failures));
    }
  }

  /** Arranges a pass after `delay` ms unless one is already due no later; nothing while off or expired. */
  private schedule(delay: number): void {
    if (!this.connection || this.status.get().state === 'expired') return;
    const due = Date.now() + delay;
    if (this.timer && this.timer.due <= due) return;
    this.cancelTimer();
    const handle = setTimeout(() => {
      this.timer = null;
      void this.syncNow();
    }, delay);
    this.timer = { handle, due };
  }

  private cancelTimer(): void {
    if (this.timer) clearTimeout(this.timer.handle);
    this.timer = null;
  }
}
