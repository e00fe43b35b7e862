/** The states of the sync service. */
export type DriveState = 'off' | 'connecting' | 'idle' | 'syncing' | 'error' | 'expired';

/** What the sync service publishes about itself. */
export interface SyncStatus {
  state: DriveState;
  /** The connected account's name. */
  account: string | null;
  /** The last successful pass, in milliseconds since 1970. */
  lastSync: number | null;
  /** The last failure's message. */
  message: string | null;
  /** The connected (or connecting) provider's id. */
  provider: string | null;
  /** The configured providers, in the order the screens offer them. */
  providers: { id: string; name: string }[];
  /** Names the last successful pass left alone as unfit to take (misfit, oversized, unreadable). */
  skipped: string[];
  /** The connected drive keeps erased files and earlier revisions for a while out of our reach. */
  keepsErased: boolean;
}

/** An observable status record: listeners hear the current value at once and every change after. */
export class StatusPublisher {
  private current: SyncStatus;
  private readonly listeners = new Set<(status: SyncStatus) => void>();

  constructor(initial: SyncStatus) {
    this.current = initial;
  }

  get(): SyncStatus {
    return this.current;
  }

  /** Replaces the given fields and tells every listener. */
  set(change: Partial<SyncStatus>): void {
    this.current = { ...this.current, ...change };
    for (const listener of [...this.listeners]) listener(this.current);
  }

  /** Puts back an earlier record whole. */
  restore(status: SyncStatus): void {
    this.current = status;
    for (const listener of [...this.listeners]) listener(this.current);
  }

  subscribe(listener: (status: SyncStatus) => void): () => void {
    this.listeners.add(listener);
    listener(this.current);
    return () => void this.listeners.delete(listener);
  }
}
