import { createHash } from 'node:crypto';

const BLOCK = 4 * 1024 * 1024;

/**
 * Dropbox's content hash as Dropbox documents it: the SHA-256 of each 4 MiB block, concatenated,
 * hashed again with SHA-256, in lower-case hex.
 */
export function dropboxContentHash(bytes: Uint8Array): string {
  const outer = createHash('sha256');
  for (let start = 0; start < bytes.length; start += BLOCK) {
    outer.update(createHash('sha256').update(bytes.subarray(start, start + BLOCK)).digest());
  }
  return outer.digest('hex');
}
