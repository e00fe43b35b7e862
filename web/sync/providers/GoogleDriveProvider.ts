import type { CloudProvider, OpenedDrive, ProviderAuth, RemoteFolder } from '../CloudProvider';
import { SyncError } from '../SyncError';
import type { DriveSettings } from './driveSettings';
import { fetchRequest } from './fetchRequest';
import { GoogleTokenEndpoints } from './googleAuth';
import { googleApiCall } from './googleApiCall';
import { GoogleDriveFolder } from './GoogleDriveFolder';
import { jsonBody, textOf, type HttpSend } from './httpTypes';
import { TokenAuth } from './TokenAuth';

const FOLDER_TYPE = 'application/vnd.google-apps.folder';

/**
 * Google Drive, called directly from the page. The sync folder is found by its application
 * property (kavrak = klasor), not by name, so a renamed folder is still found; among several the
 * oldest wins.
 */
export class GoogleDriveProvider implements CloudProvider {
  readonly id = 'google';
  readonly name = 'Google Drive';
  readonly keepsErased = false;
  private readonly endpoints: GoogleTokenEndpoints;

  constructor(
    private readonly settings: DriveSettings,
    private readonly send: HttpSend = fetchRequest(),
    private readonly now: () => number = Date.now,
  ) {
    this.endpoints = new GoogleTokenEndpoints(send, settings);
  }

  newAuth(refreshToken?: string | null): ProviderAuth {
    return new TokenAuth(this.endpoints, refreshToken ?? null, this.now);
  }

  async open(auth: ProviderAuth, folderName: string): Promise<OpenedDrive> {
    const about = jsonBody(await this.call(auth, 'GET', '/drive/v3/about', { fields: 'user(emailAddress,displayName)' }));
    const user = typeof about.user === 'object' && about.user !== null ? (about.user as Record<string, unknown>) : {};
    const account = textOf(user.emailAddress) || textOf(user.displayName) || 'Google hesabı';
    return { account, folderId: await this.findOrCreateFolder(auth, folderName) };
  }

  remote(auth: ProviderAuth, folderId: string): RemoteFolder {
    return new GoogleDriveFolder(this.send, auth, this.settings, folderId);
  }

  private async findOrCreateFolder(auth: ProviderAuth, folderName: string): Promise<string> {
    const found = jsonBody(
      await this.call(auth, 'GET', '/drive/v3/files', {
        q: `mimeType = '${FOLDER_TYPE}' and trashed = false and appProperties has { key='kavrak' and value='klasor' }`,
        fields: 'files(id,name)',
        orderBy: 'createdTime',
        pageSize: '10',
        spaces: 'drive',
      }),
    );
    const first = Array.isArray(found.files) ? (found.files[0] as Record<string, unknown> | undefined) : undefined;
    const existing = textOf(first?.id);
    if (existing) return existing;
    const created = await this.call(auth, 'POST', '/drive/v3/files', { fields: 'id' }, {
      name: folderName,
      mimeType: FOLDER_TYPE,
      appProperties: { kavrak: 'klasor' },
    });
    const id = textOf(jsonBody(created).id);
    // Without an id the connection could not be stored as usable; better to fail the sign-in now.
    if (!id) throw new SyncError(`Google Drive isteği tamamlanamadı (${created.status}).`, 'retry');
    return id;
  }

  private call(auth: ProviderAuth, method: string, path: string, query: Record<string, string>, json?: unknown) {
    const url = `${new URL(path, this.settings.googleApi).toString()}?${new URLSearchParams(query).toString()}`;
    return googleApiCall(this.send, auth, {
      method,
      url,
      ...(json === undefined ? {} : { headers: { 'Content-Type': 'application/json; charset=UTF-8' }, body: JSON.stringify(json) }),
    });
  }
}
