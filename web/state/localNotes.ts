import type { PageOpener } from './LocalPageSource';

/**
 * What the state layer needs of the local notes service (its LocalBackend): start-up, change
 * and problem reports, flushing and freezing around a folder switch, open pages and images.
 */
export interface LocalNotes extends PageOpener {
  readonly ready: Promise<unknown>;
  onTreeChange(callback: () => void): () => void;
  onProblem(callback: (message: string | null) => void): () => void;
  onLockClosed(callback: () => void): () => void;
  flushAll(): Promise<void>;
  freeze(): void;
  unfreeze(): void;
  isSealedImage(imageId: string): boolean;
  imageData(imageId: string): Promise<{ mime: string; bytes: Uint8Array } | null>;
}
