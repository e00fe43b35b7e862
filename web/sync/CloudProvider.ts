/** One file of the remote sync folder. */
export interface RemoteEntry {
  /** The provider's file id. */
  id: string;
  /** The path relative to the notes folder, segments joined by "/". */
  name: string;
  /** Bytes; 0 when the provider gives none. */
  size: number;
  /** The provider's content fingerprint (changes with any content change); "" when it gives none. */
  tag: string;
}

/** The contents of one sync folder on a drive. Every failure is a `SyncError`. */
export interface RemoteFolder {
  /** Every file of the folder, in the provider's order. */
  list(): Promise<RemoteEntry[]>;
  download(entry: RemoteEntry): Promise<Uint8Array>;
  /** Creates the file, or replaces the content of `existing`; answers the stored file. */
  upload(name: string, bytes: Uint8Array, existing?: RemoteEntry): Promise<RemoteEntry>;
  /** A file that is already gone counts as removed. */
  remove(entry: RemoteEntry): Promise<void>;
  /**
   * Deletes the file with its earlier revisions, past the drive's trash, where the service lets
   * an application do that; elsewhere as {@link remove}. A file that is already gone counts as erased.
   */
  erase(entry: RemoteEntry): Promise<void>;
  /**
   * Stores new content under the name of `existing` so that the old content does not stay behind
   * as a revision of it, where the drive lets an application do that (Google: a new file, and the
   * old one erased); elsewhere as an upload over it. Answers the stored file.
   */
  replace(name: string, bytes: Uint8Array, existing: RemoteEntry): Promise<RemoteEntry>;
}

/**
 * The most bytes a drive file may have to be taken: what the shell reads and writes of one notes
 * file. A larger listed file is refused before its download, and a download stops past it.
 */
export const REMOTE_FILE_LIMIT = 64 * 1024 * 1024;

/** The browser sign-in round trip through the loopback redirect. */
export interface SignInFlow {
  /**
   * Starts the listener; answers the redirect address. With `state` (the value sent to the
   * provider) the listener lets only an answer carrying it end the wait.
   */
  begin(ports?: number[], state?: string): Promise<string>;
  /** Opens the provider's consent page in the browser. */
  open(url: string): Promise<void>;
  /** The redirect's query parameters. */
  wait(): Promise<URLSearchParams>;
  /** Makes a pending `wait()` fail as cancelled. */
  cancel(): Promise<void>;
}

/** A grant and the short-lived access tokens made from it. */
export interface ProviderAuth {
  /** Runs the sign-in; keeps and answers the new refresh token (with a fresh access token cached). */
  authorize(flow: SignInFlow): Promise<string>;
  /**
   * An access token: the cached one unless forced or expired, else a refreshed one. Concurrent
   * callers share one refresh in flight.
   */
  token(force?: boolean): Promise<string>;
}

/** The account and folder a fresh grant was opened on. */
export interface OpenedDrive {
  account: string;
  folderId: string;
}

/** A cloud drive the notes folder can be mirrored to. */
export interface CloudProvider {
  readonly id: 'google' | 'dropbox';
  /** The name shown in the screens. */
  readonly name: string;
  /**
   * The service keeps erased files and overwritten revisions for a while where the application
   * cannot reach them (Dropbox's own retention); the lock dialog says so.
   */
  readonly keepsErased: boolean;
  newAuth(refreshToken?: string | null): ProviderAuth;
  /** After a sign-in: the account's name and the sync folder's id (created when missing). */
  open(auth: ProviderAuth, folderName: string): Promise<OpenedDrive>;
  remote(auth: ProviderAuth, folderId: string): RemoteFolder;
}
