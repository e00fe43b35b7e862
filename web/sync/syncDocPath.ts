import { entrySignature } from '../storage/FolderStorage';
import { decodeFrame, frameLock } from '../storage/frame';
import { mergeDocFiles } from './mergeDocFiles';
import { record, type PassContext, type PathSides } from './PassContext';
import { lockText, trustworthyCopy } from './sealedCopy';
import { uploadOver } from './uploadOver';

/** A lock id the key ring cannot open here, or null when the bytes are plain or the lock is open. */
function closedLock(context: PassContext, bytes: Uint8Array): string | null {
  const lock = frameLock(bytes);
  return typeof lock === 'string' && !context.keyring.isOpen(lock) ? lock : null;
}

/**
 * Brings a tree or page file in line on both sides. Such files are merged, never overwritten:
 * a side that changed alone is copied over only when the other side did not change since the
 * last pass, and a file that is not a valid frame is neither uploaded nor written locally. A
 * drive copy is taken or merged only when it is trustworthy (see `trustworthyCopy`); one that is
 * not is skipped, and the file here stays as it is. `own` says the file is this device's.
 */
export async function syncDocPath(context: PassContext, sides: PathSides, own: boolean): Promise<void> {
  const { path, local, remote, duplicates } = sides;
  const files = context.state.files;
  const seen = files[path];
  const localSignature = local ? entrySignature(local) : null;
  const localChanged = local !== undefined && (!seen || seen.l !== localSignature);
  const remoteChanged = remote !== undefined && (!seen || seen.r !== remote.tag);
  const single = duplicates.length === 0;

  if (local && remote && single && !localChanged && !remoteChanged) return;
  if (local && single && (!remote || !remoteChanged)) {
    const bytes = await context.storage.read(path);
    if (!bytes || !decodeFrame(bytes)) return;
    // Damage here can look like a sealed file too; passed on, it would stand in for a readable one.
    if (!(await trustworthyCopy(bytes, context.locks, context.keyring))) {
      context.skip(path);
      return;
    }
    const uploaded = await uploadOver(context, path, bytes, remote, seen?.s);
    record(context, path, { l: localSignature!, r: uploaded.tag, s: lockText(bytes) });
    await context.count('uploaded');
    return;
  }

  let merged: Uint8Array | null = local ? await context.storage.read(path) : null;
  const pairKey = local && remote && single ? `${localSignature}|${remote.tag}` : null;
  if (pairKey !== null && seen?.x === pairKey && merged && closedLock(context, merged) !== null) return;
  let localStale = false;
  let remoteStale = false;
  let remoteLock: string | undefined;
  const incoming = remote ? [remote, ...duplicates] : duplicates;
  for (const entry of incoming) {
    const downloaded = await context.remote.download(entry);
    if (entry === remote) remoteLock = lockText(downloaded);
    // A copy that is no frame at all is what the merge already handles (the other side wins); a
    // frame that fails the checks is refused, so a header naming a lock cannot replace a file.
    const refused = decodeFrame(downloaded) !== null && !(await trustworthyCopy(downloaded, context.locks, context.keyring));
    const result = refused ? null : await mergeDocFiles(merged, downloaded, context.device, context.keyring);
    if (!result) {
      if (refused && local && entry === remote && single && merged && lockText(merged) !== '' && (await trustworthyCopy(merged, context.locks, context.keyring))) {
        // A sealed copy here mends the drive's unreadable one, which goes with its revisions:
        // they may hold the text from before the section was locked. A plain copy waits, since
        // the refused one may be a seal whose lock has not reached this device yet.
        const uploaded = await uploadOver(context, path, merged, remote, '');
        record(context, path, { l: localSignature!, r: uploaded.tag, s: lockText(merged) });
        await context.count('uploaded');
        return;
      }
      if (!refused && !own && local && entry === remote && single && seen && !localChanged && remoteLock !== '') {
        // A section locked elsewhere: the sealed copy replaces the unchanged plain copy here of
        // another device's file. This device's own file is never given up for a copy it cannot
        // open, since no check short of the key tells a real seal from one that only looks it;
        // its own settling seals it.
        const written = await context.storage.write(path, downloaded);
        record(context, path, { l: entrySignature(written), r: remote.tag, s: remoteLock });
        await context.count('downloaded');
        return;
      }
      if (pairKey !== null) record(context, path, { l: seen?.l ?? '', r: seen?.r ?? '', x: pairKey });
      // A section locked here waits for its key; anything else was unfit to take.
      const waiting = closedLock(context, downloaded) !== null || (merged !== null && closedLock(context, merged) !== null);
      if (refused || !waiting) context.skip(path);
      return;
    }
    merged = result.bytes;
    localStale ||= result.localStale;
    remoteStale = entry === remote ? result.remoteStale : true;
  }

  if (!merged || !decodeFrame(merged)) return;
  const write = localStale || !local;
  const upload = remoteStale || !remote;
  let newSignature = localSignature ?? '';
  let newTag = remote?.tag ?? '';
  if (write) newSignature = entrySignature(await context.storage.write(path, merged));
  if (upload) newTag = (await uploadOver(context, path, merged, remote, remoteLock)).tag;
  if (write && upload) await context.count('merged');
  else if (write) await context.count('downloaded');
  else if (upload) await context.count('uploaded');
  for (const duplicate of duplicates) {
    await context.remote.remove(duplicate);
    await context.count('removed');
  }
  record(context, path, { l: newSignature, r: newTag, s: upload || !remote ? lockText(merged) : (remoteLock ?? '') });
}
