import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { execSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { mermaidAlias, whiteboardFontFallback, whiteboardFonts } from './tools/vite/whiteboardAssets';

const staticDir = fileURLToPath(new URL('./web/static', import.meta.url));

// The build id the about dialog shows: the commit the bundle was built from.
function buildId(): string {
  if (process.env.VELINTO_BUILD_ID) return process.env.VELINTO_BUILD_ID;
  try {
    return execSync('git rev-parse --short HEAD', { stdio: ['ignore', 'pipe', 'ignore'] }).toString().trim();
  } catch {
    return 'yerel';
  }
}

// Cloud drive registrations and hosts, taken from the build's environment; what is left empty
// falls back to the defaults in web/sync/providers/driveSettings.ts.
function driveSettings(): Record<string, string> {
  const env = process.env;
  return {
    googleClientId: env.VELINTO_GOOGLE_CLIENT_ID ?? '',
    googleClientSecret: env.VELINTO_GOOGLE_CLIENT_SECRET ?? '',
    dropboxAppKey: env.VELINTO_DROPBOX_APP_KEY ?? '',
    googleAccounts: env.VELINTO_GOOGLE_ACCOUNTS_ORIGIN ?? '',
    googleOAuth: env.VELINTO_GOOGLE_OAUTH_ORIGIN ?? '',
    googleApi: env.VELINTO_GOOGLE_API_ORIGIN ?? '',
    dropboxWeb: env.VELINTO_DROPBOX_WEB_ORIGIN ?? '',
    dropboxApi: env.VELINTO_DROPBOX_API_ORIGIN ?? '',
    dropboxContent: env.VELINTO_DROPBOX_CONTENT_ORIGIN ?? '',
  };
}

// The entry document lives in web/static; its plain files (theme.js, favicon.svg)
// are copied untouched from web/static/public so they keep their fixed names.
export default defineConfig({
  root: staticDir,
  publicDir: 'public',
  base: '/',
  plugins: [react(), whiteboardFonts(), whiteboardFontFallback()],
  resolve: { alias: [mermaidAlias] },
  define: { __VELINTO_BUILD_ID__: JSON.stringify(buildId()), __VELINTO_DRIVE__: JSON.stringify(driveSettings()) },
  build: {
    outDir: fileURLToPath(new URL('./web/dist', import.meta.url)),
    emptyOutDir: true,
    assetsDir: 'assets',
    target: 'es2022',
  },
  server: { fs: { allow: [fileURLToPath(new URL('./web', import.meta.url))] } },
});
