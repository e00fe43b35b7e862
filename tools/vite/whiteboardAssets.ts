// Build-time pieces of the whiteboard: its fonts copied into the bundle (the program serves
// them under /excalidraw/fonts/, nothing is fetched from the network), and the alias that
// leaves its Mermaid converter out of the bundle.
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Plugin } from 'vite';
import { WHITEBOARD_ASSET_FOLDER } from '../../web/drawing/assetFolder';

const packageDist = fileURLToPath(new URL('../../node_modules/@excalidraw/excalidraw/dist/prod', import.meta.url));

/**
 * Font families left out: Xiaolai is the CJK fallback face, 209 subset files and 13 MB that
 * cannot be compressed further. Without it such characters are drawn in the system's font.
 */
const LEFT_OUT_FAMILIES = new Set(['Xiaolai']);

function filesUnder(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    return entry.isDirectory() ? filesUnder(path) : [path];
  });
}

/** The whiteboard's font files as bundle paths ("excalidraw/fonts/<family>/<file>") → source file. */
function whiteboardFontFiles(): Map<string, string> {
  const fonts = join(packageDist, 'fonts');
  const files = new Map<string, string>();
  for (const path of filesUnder(fonts)) {
    const inFonts = relative(fonts, path).split(/[\\/]/);
    if (LEFT_OUT_FAMILIES.has(inFonts[0])) continue;
    files.set([WHITEBOARD_ASSET_FOLDER, 'fonts', ...inFonts].join('/'), path);
  }
  return files;
}

/** Emits the whiteboard's fonts into the built bundle under their fixed names. */
export function whiteboardFonts(): Plugin {
  return {
    name: 'velinto-whiteboard-fonts',
    apply: 'build',
    generateBundle() {
      for (const [fileName, source] of whiteboardFontFiles()) {
        this.emitFile({ type: 'asset', fileName, source: readFileSync(source) });
      }
    },
  };
}

/** The whiteboard's last resort for its fonts: a public CDN, tried whenever a font is asked for. */
const FONT_FALLBACK = /"ASSETS_FALLBACK_URL",`https:\/\/esm\.sh\/.*?\/dist\/prod\/`\)/;

/**
 * Points the whiteboard's font fallback at the program's own folder, so that no font source of
 * the page names a host on the network (the page's policy would refuse it, but every font face
 * would still name it). The build fails when the library no longer has the fallback in this form.
 */
export function whiteboardFontFallback(): Plugin {
  let replaced = 0;
  return {
    name: 'velinto-whiteboard-font-fallback',
    apply: 'build',
    buildStart() {
      replaced = 0;
    },
    transform(code, id) {
      if (!id.includes('/@excalidraw/excalidraw/dist/prod/') || !FONT_FALLBACK.test(code)) return null;
      replaced++;
      const local = `"ASSETS_FALLBACK_URL",new URL(${JSON.stringify(`/${WHITEBOARD_ASSET_FOLDER}/`)},document.baseURI).href)`;
      return { code: code.replace(FONT_FALLBACK, local), map: null };
    },
    buildEnd(error) {
      if (!error && replaced !== 1) this.error(`the whiteboard's font fallback was found ${replaced} times, not once`);
    },
  };
}

/** The module the whiteboard imports for Mermaid text, replaced by ours that refuses every text. */
export const mermaidAlias = {
  find: /^@excalidraw\/mermaid-to-excalidraw$/,
  replacement: fileURLToPath(new URL('../../web/drawing/mermaidUnsupported.ts', import.meta.url)),
};
