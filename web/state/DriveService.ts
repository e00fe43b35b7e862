/** The states of the sync service. */
export type DriveState = 'off' | 'connecting' | 'idle' | 'syncing' | 'error' | 'expired';

/** A cloud drive the sync service can connect to, as the screens name it. */
export interface DriveProvider {
  id: string;
  name: string;
}

/** The sync service's published status, as the store mirrors it into `drive`. */
export interface DriveStatus {
  state: DriveState;
  /** The connected account's name. */
  account: string | null;
  /** The last successful pass, in milliseconds since 1970. */
  lastSync: number | null;
  /** The last failure's message. */
  message: string | null;
  /** The id of the connected (or connecting) provider. */
  provider: string | null;
  /** The providers offered, in the order the screens show them. */
  providers: DriveProvider[];
  /** Names the last successful pass left alone as unfit to take. */
  skipped: string[];
  /** The connected drive keeps erased files and earlier revisions for a while out of the application's reach. */
  keepsErased: boolean;
}

/**
 * What the screens ask of the sync service. The service itself lives in the sync layer and
 * satisfies this shape, so the state and the screens never import it; tests hand in a fake.
 */
export interface DriveService {
  getStatus(): DriveStatus;
  /** Calls the listener at once and after every change; answers the function that stops it. */
  subscribe(listener: (status: DriveStatus) => void): () => void;
  /** Signs in with the provider (the first one without an id) and syncs; a cancelled sign-in fails nothing. */
  connect(providerId?: string): Promise<void>;
  /** Cancels a pending sign-in. */
  cancelConnect(): Promise<void>;
  /** Forgets the connection on this device; nothing is deleted on either side. */
  disconnect(): Promise<void>;
  /** Runs a pass now, or joins the running one. */
  syncNow(): Promise<void>;
}
