import type { CloudProvider } from '../CloudProvider';
import type { DriveSettings } from './driveSettings';
import { DropboxProvider } from './DropboxProvider';
import { GoogleDriveProvider } from './GoogleDriveProvider';
import type { HttpSend } from './httpTypes';

/**
 * The providers this build offers, in the order the screens show them: Google Drive when its
 * client id is set, Dropbox when its app key is. Google talks to its hosts directly (`direct`),
 * Dropbox through the shell (`relayed`).
 */
export function configuredProviders(settings: DriveSettings, direct: HttpSend, relayed: HttpSend): CloudProvider[] {
  const providers: CloudProvider[] = [];
  if (settings.googleClientId) providers.push(new GoogleDriveProvider(settings, direct));
  if (settings.dropboxAppKey) providers.push(new DropboxProvider(settings, relayed));
  return providers;
}
