import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';

const staticDir = fileURLToPath(new URL('./web/static', import.meta.url));

// The entry document lives in web/static; its plain files (theme.js, favicon.svg)
// are copied untouched from web/static/public so they keep their fixed names.
export default defineConfig({
  root: staticDir,
  publicDir: 'public',
  base: '/',
  plugins: [react()],
  build: {
    outDir: fileURLToPath(new URL('./web/dist', import.meta.url)),
    emptyOutDir: true,
    assetsDir: 'assets',
    target: 'es2022',
  },
  server: { fs: { allow: [fileURLToPath(new URL('./web', import.meta.url))] } },
});
