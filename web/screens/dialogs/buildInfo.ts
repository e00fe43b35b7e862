// Set by the bundler's `define` when the build knows its identifier; absent in tests and plain builds.
declare const __VELINTO_BUILD_ID__: string | undefined;

/** The version the program shows. */
export const APP_VERSION = '0.10.3';
/** The product's web site. */
export const SITE_URL = 'https://velinto.app';
/** Where users write for help. */
export const SUPPORT_EMAIL = 'destek@velinto.app';
/** The build's identifier, "yerel" for a build that was not given one. */
export const BUILD_ID: string =
  typeof __VELINTO_BUILD_ID__ === 'string' && __VELINTO_BUILD_ID__ !== '' ? __VELINTO_BUILD_ID__ : 'yerel';
