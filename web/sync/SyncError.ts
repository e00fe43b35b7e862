/**
 * What the sync service does about a failure: "retry" (transient, try again later), "auth" (the
 * grant is gone; stop until the user reconnects), "fatal" (give up this attempt; tell the user).
 */
export type SyncErrorKind = 'retry' | 'auth' | 'fatal';

/** A failure of the cloud drive layer; `message` is Turkish and meant for the user. */
export class SyncError extends Error {
  readonly kind: SyncErrorKind;

  constructor(message: string, kind: SyncErrorKind = 'retry') {
    super(message);
    this.name = 'SyncError';
    this.kind = kind;
  }
}

/** A drive file larger than the notes folder takes: the pass skips it rather than failing on it. */
export class OversizeError extends SyncError {
  constructor() {
    super('Dosya 64 MiB sınırından büyük.', 'fatal');
    this.name = 'OversizeError';
  }
}
