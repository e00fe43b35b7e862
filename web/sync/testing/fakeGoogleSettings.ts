import { FakeGoogleDrive } from '../../../tests/fakes/FakeGoogleDrive';
import { resolveDriveSettings, type DriveSettings } from '../providers/driveSettings';

/** Drive settings that send Google's sign-in and API to the fake at `origin`, with its registration. */
export function fakeGoogleSettings(origin: string): DriveSettings {
  return resolveDriveSettings({
    googleClientId: FakeGoogleDrive.CLIENT_ID,
    googleClientSecret: FakeGoogleDrive.CLIENT_SECRET,
    googleAccounts: origin,
    googleOAuth: origin,
    googleApi: origin,
  });
}
