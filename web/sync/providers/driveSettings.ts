/**
 * The cloud drive registrations and hosts of this build. The bundler fills `__VELINTO_DRIVE__`
 * from the environment at build time (see vite.config.ts); what it leaves empty falls back to the
 * providers' documented public hosts. Client ids and the Google secret have no default: a provider
 * whose id is not configured is not offered.
 */
export interface DriveSettings {
  googleClientId: string;
  googleClientSecret: string;
  dropboxAppKey: string;
  /** Origins ("scheme://host[:port]") of the services. */
  googleAccounts: string;
  googleOAuth: string;
  googleApi: string;
  dropboxWeb: string;
  dropboxApi: string;
  dropboxContent: string;
}

declare const __VELINTO_DRIVE__: Partial<DriveSettings> | undefined;

const DEFAULTS: DriveSettings = {
  googleClientId: '',
  googleClientSecret: '',
  dropboxAppKey: '',
  googleAccounts: 'https://accounts.google.com',
  googleOAuth: 'https://oauth2.googleapis.com',
  googleApi: 'https://www.googleapis.com',
  dropboxWeb: 'https://www.dropbox.com',
  dropboxApi: 'https://api.dropboxapi.com',
  dropboxContent: 'https://content.dropboxapi.com',
};

/** The defaults overlaid with every non-empty text value of `given`. */
export function resolveDriveSettings(given: Partial<DriveSettings> | undefined): DriveSettings {
  const settings = { ...DEFAULTS };
  for (const key of Object.keys(DEFAULTS) as (keyof DriveSettings)[]) {
    const value = given?.[key];
    if (typeof value === 'string' && value !== '') settings[key] = value;
  }
  return settings;
}

/** This build's settings. */
export const DRIVE_SETTINGS: DriveSettings = resolveDriveSettings(
  typeof __VELINTO_DRIVE__ === 'object' && __VELINTO_DRIVE__ !== null ? __VELINTO_DRIVE__ : undefined,
);
