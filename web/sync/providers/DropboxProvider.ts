import type { CloudProvider, OpenedDrive, ProviderAuth, RemoteFolder } from '../CloudProvider';
import { dropboxApiCall } from './dropboxApiCall';
import { DropboxTokenEndpoints } from './dropboxAuth';
import { DropboxFolder } from './DropboxFolder';
import type { DriveSettings } from './driveSettings';
import { jsonBody, textOf, type HttpSend } from './httpTypes';
import { TokenAuth } from './TokenAuth';

/** An app-folder application sees only its own folder, so there is no folder id to find. */
export const DROPBOX_FOLDER_ID = 'uygulama-klasoru';

/** Dropbox, reached through the shell's relay (`send` is a relayed sender). */
export class DropboxProvider implements CloudProvider {
  readonly id = 'dropbox';
  readonly name = 'Dropbox';
  readonly keepsErased = true;
  private readonly endpoints: DropboxTokenEndpoints;

  constructor(
    private readonly settings: DriveSettings,
    private readonly send: HttpSend,
    private readonly now: () => number = Date.now,
  ) {
    this.endpoints = new DropboxTokenEndpoints(send, settings);
  }

  newAuth(refreshToken?: string | null): ProviderAuth {
    return new TokenAuth(this.endpoints, refreshToken ?? null, this.now);
  }

  async open(auth: ProviderAuth): Promise<OpenedDrive> {
    const answer = await dropboxApiCall(this.send, auth, {
      url: new URL('/2/users/get_current_account', this.settings.dropboxApi).toString(),
      headers: { 'Content-Type': 'application/json' },
      body: 'null',
    });
    return { account: textOf(jsonBody(answer).email) || 'Dropbox hesabı', folderId: DROPBOX_FOLDER_ID };
  }

  remote(auth: ProviderAuth): RemoteFolder {
    return new DropboxFolder(this.send, auth, this.settings);
  }
}
