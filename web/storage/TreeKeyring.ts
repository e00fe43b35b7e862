import { lockedError } from './treeErrors';

/**
 * What the tree needs of the key ring that holds the keys of open locks: which locks are open,
 * the plaintext of sealed titles and names, and sealing a new title for a lock.
 */
export interface TreeKeyring {
  /** The lock's key is held. */
  isOpen(lockId: string): boolean;
  /** The cached plaintext of a sealed text, or null. */
  readText(sealed: string): string | null;
  /** The sealed form of `text` for the lock. */
  sealText(lockId: string, text: string): Promise<string>;
  /** Opens and caches the sealed texts whose lock is open (failures ignored). */
  warm(sealed: string[]): Promise<void>;
}

/**
 * A key ring that holds no key: every lock counts as closed, so every section with a lock record
 * is closed and no sealed text reads. Sealing is never reached through the tree (the open-check
 * refuses a closed section first); asked directly, it refuses as a closed section would.
 */
export const emptyKeyring: TreeKeyring = {
  isOpen: () => false,
  readText: () => null,
  sealText: async () => {
    throw lockedError();
  },
  warm: async () => undefined,
};
