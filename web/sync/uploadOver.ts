import type { RemoteEntry } from './CloudProvider';
import type { PassContext } from './PassContext';
import { lockText } from './sealedCopy';

/**
 * Uploads a path's bytes, over `existing` when there is one. Sealed bytes for a file not known to
 * hold sealed content already (`existingLock` "" or unknown) replace it instead: an upload over
 * it would leave the plain text in the drive's revision history.
 */
export function uploadOver(context: PassContext, path: string, bytes: Uint8Array, existing: RemoteEntry | undefined, existingLock: string | undefined): Promise<RemoteEntry> {
  if (!existing) return context.remote.upload(path, bytes);
  if (lockText(bytes) === '' || (existingLock !== undefined && existingLock !== '')) return context.remote.upload(path, bytes, existing);
  return context.remote.replace(path, bytes, existing);
}
