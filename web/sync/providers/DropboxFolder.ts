import { REMOTE_FILE_LIMIT, type ProviderAuth, type RemoteEntry, type RemoteFolder } from '../CloudProvider';
import { OversizeError, SyncError } from '../SyncError';
import { dropboxApiArg } from './dropboxApiArg';
import { dropboxApiCall, type DropboxCall } from './dropboxApiCall';
import type { DriveSettings } from './driveSettings';
import { jsonBody, textOf, type HttpSend } from './httpTypes';

/** A listing gives up after this many answers, so a server that never ends paging cannot hold a pass. */
const MAX_LIST_ANSWERS = 500;
/**
 * A listing cut short must not pass for the whole folder: the pass would take the missing files
 * for gone and overwrite them from older local copies.
 */
const LIST_UNFINISHED = 'Dropbox klasörünün listesi tamamlanamadı.';

/**
 * The application's folder on Dropbox. Relative paths are real folders inside it; a file is
 * addressed by its id when it is known.
 */
export class DropboxFolder implements RemoteFolder {
  constructor(
    private readonly send: HttpSend,
    private readonly auth: ProviderAuth,
    private readonly settings: DriveSettings,
  ) {}

  async list(): Promise<RemoteEntry[]> {
    const entries: RemoteEntry[] = [];
    let body = await this.rpc('/files/list_folder', { path: '', recursive: true, limit: 1000 });
    for (let answers = 1; ; answers++) {
      if (Array.isArray(body.entries)) {
        for (const item of body.entries) {
          if (typeof item !== 'object' || item === null) continue;
          const file = item as Record<string, unknown>;
          if (file['.tag'] === 'file' && textOf(file.id)) entries.push(this.entryOf(file));
        }
      }
      if (body.has_more !== true || typeof body.cursor !== 'string') return entries;
      if (answers >= MAX_LIST_ANSWERS) throw new SyncError(LIST_UNFINISHED, 'retry');
      body = await this.rpc('/files/list_folder/continue', { cursor: body.cursor });
    }
  }

  async download(entry: RemoteEntry): Promise<Uint8Array> {
    if (entry.size > REMOTE_FILE_LIMIT) throw new OversizeError();
    const answer = await this.call({
      url: this.content('/files/download'),
      headers: { 'Dropbox-API-Arg': dropboxApiArg({ path: entry.id }) },
    });
    // The relay cuts a body at the same limit without saying so: a body that long is whole only
    // when the listing said exactly that size.
    if (answer.body.length >= REMOTE_FILE_LIMIT && answer.body.length !== entry.size) throw new OversizeError();
    return answer.body;
  }

  async upload(name: string, bytes: Uint8Array): Promise<RemoteEntry> {
    const answer = jsonBody(
      await this.call({
        url: this.content('/files/upload'),
        headers: {
          'Dropbox-API-Arg': dropboxApiArg({ path: `/${name}`, mode: 'overwrite', mute: true }),
          'Content-Type': 'application/octet-stream',
        },
        body: bytes,
      }),
    );
    if (!textOf(answer.id)) throw new SyncError('Dropbox yüklenen dosyanın kaydını vermedi.', 'retry');
    const entry = this.entryOf(answer);
    return { ...entry, name, size: typeof answer.size === 'number' ? answer.size : bytes.length };
  }

  async remove(entry: RemoteEntry): Promise<void> {
    await this.call({
      url: this.api('/files/delete_v2'),
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ path: entry.id }),
      acceptedConflict: 'path_lookup/not_found',
    });
  }

  /**
   * Dropbox lets an application delete a file but keeps it, with its earlier revisions, for its
   * own recovery period (permanent deletion is for team accounts only), so this is a removal.
   */
  erase(entry: RemoteEntry): Promise<void> {
    return this.remove(entry);
  }

  /** A path is the file here, so this is an upload over it; Dropbox keeps the earlier revision for its own period. */
  replace(name: string, bytes: Uint8Array): Promise<RemoteEntry> {
    return this.upload(name, bytes);
  }

  private entryOf(file: Record<string, unknown>): RemoteEntry {
    const path = textOf(file.path_display) || textOf(file.path_lower);
    return {
      id: textOf(file.id),
      name: path.replace(/^\/+/, ''),
      size: typeof file.size === 'number' ? file.size : 0,
      tag: textOf(file.content_hash) || textOf(file.rev),
    };
  }

  private async rpc(path: string, argument: unknown): Promise<Record<string, unknown>> {
    const answer = await this.call({
      url: this.api(path),
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(argument),
    });
    return jsonBody(answer);
  }

  private call(call: DropboxCall) {
    return dropboxApiCall(this.send, this.auth, call);
  }

  private api(path: string): string {
    return new URL(`/2${path}`, this.settings.dropboxApi).toString();
  }

  private content(path: string): string {
    return new URL(`/2${path}`, this.settings.dropboxContent).toString();
  }
}
