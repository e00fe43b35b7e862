import { entrySignature } from '../storage/FolderStorage';
import type { SyncPath } from './fileKinds';
import { record, type PassContext, type PathSides } from './PassContext';
import { lockText, trustworthyCopy } from './sealedCopy';
import { uploadOver } from './uploadOver';

/** Versions and sealed images are frames; a plain image is the image's own bytes, which nothing here can check. */
function holdsFrame(kind: SyncPath): boolean {
  return kind.kind === 'version' || (kind.kind === 'image' && kind.sealed);
}

/**
 * Brings a version, image or read-me in line: whole files, copied one way. Duplicates are simply
 * deleted. A file changed on both sides keeps the sealed copy, so plain content never replaces
 * sealed content; the read-me is never downloaded, since each device writes its own. A drive
 * copy that should be a frame is taken only when it is a trustworthy one (see
 * `trustworthyCopy`); otherwise the path is skipped and the file here stays as it is.
 */
export async function syncFilePath(context: PassContext, sides: PathSides, kind: SyncPath): Promise<void> {
  const { path, local, remote, duplicates } = sides;
  const readme = kind.kind === 'readme';
  for (const duplicate of duplicates) {
    await context.remote.remove(duplicate);
    await context.count('removed');
  }
  const seen = context.state.files[path];
  const trusted = async (bytes: Uint8Array): Promise<boolean> => !holdsFrame(kind) || trustworthyCopy(bytes, context.locks, context.keyring);
  const fit = async (bytes: Uint8Array): Promise<boolean> => {
    if (await trusted(bytes)) return true;
    context.skip(path);
    return false;
  };
  const fetchRemote = async (entry: NonNullable<typeof remote>): Promise<Uint8Array | null> => {
    const bytes = await context.remote.download(entry);
    return (await fit(bytes)) ? bytes : null;
  };
  if (local && remote) {
    const signature = entrySignature(local);
    if (!seen) {
      record(context, path, { l: signature, r: remote.tag });
      return;
    }
    const localChanged = seen.l !== signature;
    const remoteChanged = seen.r !== remote.tag;
    if ((!localChanged && !remoteChanged) || readme) return;
    const bytes = await context.storage.read(path);
    if (!bytes) return;
    const ours = lockText(bytes);
    let remoteLock = seen.s;
    if (remoteChanged) {
      const theirs = await context.remote.download(remote);
      const theirLock = lockText(theirs);
      remoteLock = theirLock;
      if (!(await trusted(theirs))) {
        // The copy here mends the drive's damaged one, which may still hold text in the clear.
        if (!(await fit(bytes))) return;
        const uploaded = await uploadOver(context, path, bytes, remote, theirLock);
        record(context, path, { l: signature, r: uploaded.tag, s: ours });
        await context.count('uploaded');
        return;
      }
      if (!localChanged || (theirLock !== '' && ours === '')) {
        const written = await context.storage.write(path, theirs);
        record(context, path, { l: entrySignature(written), r: remote.tag, s: theirLock });
        await context.count('downloaded');
        return;
      }
      if (ours === '' || theirLock !== '') {
        record(context, path, { l: signature, r: remote.tag, s: ours });
        return;
      }
    } else if (seen.s === ours || (seen.s === undefined && ours === '')) {
      record(context, path, { l: signature, r: remote.tag, s: ours });
      return;
    }
    if (!(await fit(bytes))) return;
    const uploaded = await uploadOver(context, path, bytes, remote, remoteLock);
    record(context, path, { l: signature, r: uploaded.tag, s: ours });
    await context.count('uploaded');
    return;
  }
  if (local) {
    const bytes = await context.storage.read(path);
    if (!bytes || !(await fit(bytes))) return;
    const uploaded = await context.remote.upload(path, bytes);
    record(context, path, { l: entrySignature(local), r: uploaded.tag, s: lockText(bytes) });
    await context.count('uploaded');
    return;
  }
  if (remote && !readme) {
    const theirs = await fetchRemote(remote);
    if (!theirs) return;
    const written = await context.storage.write(path, theirs);
    record(context, path, { l: entrySignature(written), r: remote.tag, s: lockText(theirs) });
    await context.count('downloaded');
  }
}
