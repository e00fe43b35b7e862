import type { DriveProvider, DriveService, DriveStatus } from './DriveService';

export const GOOGLE: DriveProvider = { id: 'google', name: 'Google Drive' };
export const DROPBOX: DriveProvider = { id: 'dropbox', name: 'Dropbox' };

/**
 * A sync service for tests of the store and the screens: its status is whatever the test sets, every operation is
 * recorded, and connect and syncNow stay pending until the test finishes them.
 */
export class FakeDriveService implements DriveService {
  readonly calls: string[] = [];
  private status: DriveStatus;
  private readonly listeners = new Set<(status: DriveStatus) => void>();
  private readonly pending: { resolve: () => void; reject: (error: Error) => void }[] = [];

  constructor(status: Partial<DriveStatus> = {}) {
    this.status = { state: 'off', account: null, lastSync: null, message: null, provider: null, providers: [GOOGLE], skipped: [], keepsErased: false, ...status };
  }

  /** Publishes a changed status as the service would. */
  set(change: Partial<DriveStatus>): void {
    this.status = { ...this.status, ...change };
    for (const listener of [...this.listeners]) listener(this.status);
  }

  /** How many listeners follow the status. */
  get listening(): number {
    return this.listeners.size;
  }

  /** Ends every pending connect and syncNow, with `error` as their failure when given. */
  finish(error?: Error): void {
    for (const { resolve, reject } of this.pending.splice(0)) {
      if (error) reject(error);
      else resolve();
    }
  }

  getStatus(): DriveStatus {
    return this.status;
  }

  subscribe(listener: (status: DriveStatus) => void): () => void {
    this.listeners.add(listener);
    listener(this.status);
    return () => void this.listeners.delete(listener);
  }

  connect(providerId?: string): Promise<void> {
    this.calls.push(`connect ${providerId ?? '(ilk)'}`);
    return this.wait();
  }

  async cancelConnect(): Promise<void> {
    this.calls.push('cancelConnect');
  }

  async disconnect(): Promise<void> {
    this.calls.push('disconnect');
  }

  syncNow(): Promise<void> {
    this.calls.push('syncNow');
    return this.wait();
  }

  private wait(): Promise<void> {
    return new Promise((resolve, reject) => this.pending.push({ resolve, reject }));
  }
}
