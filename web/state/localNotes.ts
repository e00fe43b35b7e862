import type { KeptStart } from '../storage/LocalBackend';
import type { PageOpener } from './LocalPageSource';

/**
 * What the state layer needs of the local notes service (its LocalBackend): start-up and the
 * tree kept from the last run, change and problem reports, flushing and freezing around a folder
 * switch, open pages and images.
 */
export interface LocalNotes extends PageOpener {
  readonly ready: Promise<unknown>;
  /** The tree kept from the last run, to show until the service is ready; settles before it is. */
  readonly keptStart: Promise<KeptStart | null>;
  /** What the start-up has to tell the user once it is ready, or null. */
  readonly startNotice?: string | null;
  onTreeChange(callback: () => void): () => void;
  onProblem(callback: (message: string | null) => void): () => void;
  onLockClosed(callback: () => void): () => void;
  /** Notices for the user (a damaged file kept aside); those given before the call come first. */
  onNotice(callback: (message: string) => void): () => void;
  flushAll(): Promise<void>;
  freeze(): void;
  unfreeze(): void;
  isSealedImage(imageId: string): boolean;
  /** Builds the search summaries of this section's pages before the others'. */
  indexFirst(sectionId: string | null): void;
  imageData(imageId: string): Promise<{ mime: string; bytes: Uint8Array } | null>;
}
