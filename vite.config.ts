import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { execSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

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

// The entry document lives in web/static; its plain files (theme.js, favicon.svg)
// are copied untouched from web/static/public so they keep their fixed names.
export default defineConfig({
  root: staticDir,
  publicDir: 'public',
  base: '/',
  plugins: [react()],
  define: { __VELINTO_BUILD_ID__: JSON.stringify(buildId()) },
  build: {
    outDir: fileURLToPath(new URL('./web/dist', import.meta.url)),
    emptyOutDir: true,
    assetsDir: 'assets',
    target: 'es2022',
  },
  server: { fs: { allow: [fileURLToPath(new URL('./web', import.meta.url))] } },
});
