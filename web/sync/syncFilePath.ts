import { entrySignature } from '../storage/FolderStorage';
import { frameLock } from '../storage/frame';
import { record, type PassContext, type PathSides } from './PassContext';

/** The lock id a file is sealed with, or "" for plain content and bytes that are no frame. */
function lockText(bytes: Uint8Array): string {
  const lock = frameLock(bytes);
  return typeof lock === 'string' ? lock : '';
}

/**
 * Brings a version, image or read-me in line: whole files, copied one way. Duplicates are simply
 * deleted. A file changed on both sides keeps the sealed copy, so plain content never replaces
 * sealed content; the read-me is never downloaded, since each device writes its own.
 */
export async function syncFilePath(context: PassContext, sides: PathSides, readme: boolean): Promise<void> {
  const { path, local, remote, duplicates } = sides;
  for (const duplicate of duplicates) {
    await context.remote.remove(duplicate);
    await context.count('removed');
  }
  const seen = context.state.files[path];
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
    if (remoteChanged) {
      const theirs = await context.remote.download(remote);
      const theirLock = lockText(theirs);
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
    const uploaded = await context.remote.upload(path, bytes, remote);
    record(context, path, { l: signature, r: uploaded.tag, s: ours });
    await context.count('uploaded');
    return;
  }
  if (local) {
    const bytes = await context.storage.read(path);
    if (!bytes) return;
    const uploaded = await context.remote.upload(path, bytes);
    record(context, path, { l: entrySignature(local), r: uploaded.tag, s: lockText(bytes) });
    await context.count('uploaded');
    return;
  }
  if (remote && !readme) {
    const theirs = await context.remote.download(remote);
    const written = await context.storage.write(path, theirs);
    record(context, path, { l: entrySignature(written), r: remote.tag, s: lockText(theirs) });
    await context.count('downloaded');
  }
}
