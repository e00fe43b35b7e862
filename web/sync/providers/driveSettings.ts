/**
 * The cloud drive registrations and hosts of this build. The bundler fills `__VELINTO_DRIVE__`
 * from the environment at build time (see vite.config.ts); what it leaves empty falls back to the
 * providers' documented public hosts. Client ids and the Google secret have no default: a provider
 * whose id is not configured is not offered. A test run of the program may replace the build's
 * values with its own (`window.__kavrakBulut`, set by the shell before the page's scripts run,
 * only with local fakes' origins).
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

/** The settings of this run: the ones the shell handed the page when there are any, else the build's. */
export function chooseDriveSettings(fromShell: unknown, build: unknown): DriveSettings {
  const given = (value: unknown) => (typeof value === 'object' && value !== null ? (value as Partial<DriveSettings>) : undefined);
  return resolveDriveSettings(given(fromShell) ?? given(build));
}

/** This run's settings. */
export const DRIVE_SETTINGS: DriveSettings = chooseDriveSettings(
  (globalThis as { __kavrakBulut?: unknown }).__kavrakBulut,
  typeof __VELINTO_DRIVE__ === 'undefined' ? undefined : __VELINTO_DRIVE__,
);
