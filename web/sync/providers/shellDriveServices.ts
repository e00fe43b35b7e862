import type { ShellInvoke } from '../../storage/shellInvoke';
import type { CloudProvider } from '../CloudProvider';
import { configuredProviders } from './configuredProviders';
import { DriveVault } from './DriveVault';
import { DRIVE_SETTINGS, type DriveSettings } from './driveSettings';
import { fetchRequest } from './fetchRequest';
import { relayRequest } from './relayRequest';
import { ShellSignInFlow } from './ShellSignInFlow';

/** What the sync service needs of the shell for cloud drives. */
export interface DriveServices {
  providers: CloudProvider[];
  vault: DriveVault;
  signIn: ShellSignInFlow;
}

/**
 * The providers, vault and sign-in flow over one shell bridge: Google requests go out directly,
 * Dropbox requests through the relay.
 */
export function shellDriveServices(invoke: ShellInvoke, settings: DriveSettings = DRIVE_SETTINGS): DriveServices {
  return {
    providers: configuredProviders(settings, fetchRequest(), relayRequest(invoke)),
    vault: new DriveVault(invoke),
    signIn: new ShellSignInFlow(invoke),
  };
}
