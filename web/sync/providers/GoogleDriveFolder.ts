import { REMOTE_FILE_LIMIT, type ProviderAuth, type RemoteEntry, type RemoteFolder } from '../CloudProvider';
import { OversizeError, SyncError } from '../SyncError';
import type { DriveSettings } from './driveSettings';
import { googleApiCall } from './googleApiCall';
import { jsonBody, textOf, type HttpRequest, type HttpSend } from './httpTypes';
import { randomBase64Url } from './pkce';

/** The fields every file answer carries. */
const FIELDS = 'id,name,size,md5Checksum';
/** Up to this many bytes go in one multipart request; more use the resumable two-step upload. */
export const MULTIPART_LIMIT = 4 * 1024 * 1024;
const JSON_TYPE = 'application/json; charset=UTF-8';
const OCTETS = 'application/octet-stream';

/** A Drive v3 file answer as a {@link RemoteEntry} (Drive sends `size` as a decimal text). */
export function googleEntry(file: Record<string, unknown>): RemoteEntry {
  const size = Number(file.size ?? 0);
  return {
    id: textOf(file.id),
    name: textOf(file.name),
    size: Number.isFinite(size) ? size : 0,
    tag: textOf(file.md5Checksum),
  };
}

/**
 * The sync folder on Google Drive. Every file lives directly in the folder; its `name` is the
 * whole relative path, "/" included.
 */
export class GoogleDriveFolder implements RemoteFolder {
  constructor(
    private readonly send: HttpSend,
    private readonly auth: ProviderAuth,
    private readonly settings: DriveSettings,
    private readonly folderId: string,
  ) {}

  async list(): Promise<RemoteEntry[]> {
    const entries: RemoteEntry[] = [];
    let pageToken = '';
    do {
      const query = new URLSearchParams({
        q: `'${this.folderId}' in parents and trashed = false`,
        fields: `nextPageToken,files(${FIELDS})`,
        orderBy: 'createdTime',
        pageSize: '1000',
        spaces: 'drive',
      });
      if (pageToken) query.set('pageToken', pageToken);
      const body = jsonBody(await this.call({ url: this.url('/drive/v3/files', query) }));
      if (Array.isArray(body.files)) {
        for (const file of body.files) if (typeof file === 'object' && file !== null) entries.push(googleEntry(file));
      }
      pageToken = textOf(body.nextPageToken);
    } while (pageToken);
    return entries;
  }

  async download(entry: RemoteEntry): Promise<Uint8Array> {
    if (entry.size > REMOTE_FILE_LIMIT) throw new OversizeError();
    const query = new URLSearchParams({ alt: 'media' });
    // The listed size is not a bound on what the download sends, so the read itself stops.
    return (await this.call({ url: this.url(`/drive/v3/files/${encodeURIComponent(entry.id)}`, query), limit: REMOTE_FILE_LIMIT })).body;
  }

  async upload(name: string, bytes: Uint8Array, existing?: RemoteEntry): Promise<RemoteEntry> {
    if (existing) {
      const query = new URLSearchParams({ uploadType: 'media', fields: FIELDS });
      return this.entryOf({
        method: 'PATCH',
        url: this.url(`/upload/drive/v3/files/${encodeURIComponent(existing.id)}`, query),
        headers: { 'Content-Type': OCTETS },
        body: bytes,
      });
    }
    const metadata = JSON.stringify({ name, parents: [this.folderId] });
    return bytes.length <= MULTIPART_LIMIT ? this.uploadMultipart(metadata, bytes) : this.uploadResumable(metadata, bytes);
  }

  async remove(entry: RemoteEntry): Promise<void> {
    await this.call({
      method: 'PATCH',
      url: this.url(`/drive/v3/files/${encodeURIComponent(entry.id)}`, new URLSearchParams({ fields: 'id' })),
      headers: { 'Content-Type': JSON_TYPE },
      body: JSON.stringify({ trashed: true }),
    });
  }

  /** Files of the application may be deleted outright, revisions included, without the trash. */
  async erase(entry: RemoteEntry): Promise<void> {
    await this.call({ method: 'DELETE', url: this.url(`/drive/v3/files/${encodeURIComponent(entry.id)}`, new URLSearchParams()) }, 404);
  }

  /** A new file, then the old one erased: made first, so a failed erase leaves a duplicate for the next pass, not a loss. */
  async replace(name: string, bytes: Uint8Array, existing: RemoteEntry): Promise<RemoteEntry> {
    const fresh = await this.upload(name, bytes);
    await this.erase(existing);
    return fresh;
  }

  private uploadMultipart(metadata: string, bytes: Uint8Array): Promise<RemoteEntry> {
    const boundary = `kavrak${randomBase64Url(12)}`;
    const encoder = new TextEncoder();
    const head = encoder.encode(
      `--${boundary}\r\nContent-Type: ${JSON_TYPE}\r\n\r\n${metadata}\r\n--${boundary}\r\nContent-Type: ${OCTETS}\r\n\r\n`,
    );
    const tail = encoder.encode(`\r\n--${boundary}--`);
    const body = new Uint8Array(head.length + bytes.length + tail.length);
    body.set(head, 0);
    body.set(bytes, head.length);
    body.set(tail, head.length + bytes.length);
    return this.entryOf({
      method: 'POST',
      url: this.url('/upload/drive/v3/files', new URLSearchParams({ uploadType: 'multipart', fields: FIELDS })),
      headers: { 'Content-Type': `multipart/related; boundary=${boundary}` },
      body,
    });
  }

  private async uploadResumable(metadata: string, bytes: Uint8Array): Promise<RemoteEntry> {
    const start = this.url('/upload/drive/v3/files', new URLSearchParams({ uploadType: 'resumable', fields: FIELDS }));
    const session = await this.call({
      method: 'POST',
      url: start,
      headers: { 'Content-Type': JSON_TYPE, 'X-Upload-Content-Type': OCTETS },
      body: metadata,
    });
    const location = session.headers.location;
    if (!location) throw new SyncError('Google Drive yükleme adresi vermedi.', 'retry');
    return this.entryOf({
      method: 'PUT',
      url: new URL(location, start).toString(),
      headers: { 'Content-Type': OCTETS },
      body: bytes,
    });
  }

  private async entryOf(request: HttpRequest): Promise<RemoteEntry> {
    return googleEntry(jsonBody(await this.call(request)));
  }

  private call(request: HttpRequest, alsoAccepted?: number) {
    return googleApiCall(this.send, this.auth, request, alsoAccepted);
  }

  private url(path: string, query: URLSearchParams): string {
    return `${new URL(path, this.settings.googleApi).toString()}?${query.toString()}`;
  }
}
