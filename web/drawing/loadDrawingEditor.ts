import type { ComponentType } from 'react';
import { WHITEBOARD_ASSET_FOLDER } from './assetFolder';
import type { DrawingEditorProps } from './DrawingWindow';

declare global {
  interface Window {
    /** Where the whiteboard library loads its fonts from; read when its module loads. */
    EXCALIDRAW_ASSET_PATH?: string | string[];
  }
}

let loading: Promise<ComponentType<DrawingEditorProps>> | null = null;

/**
 * The drawing editor, loaded with the whiteboard library on first use and kept: the library is
 * large and no first screen needs it. Its asset base is set before its module runs, so its fonts
 * come from the program and never from the network. A failed load is tried again next time.
 */
export function loadDrawingEditor(): Promise<ComponentType<DrawingEditorProps>> {
  if (!loading) {
    // Absolute, so that the library need not derive it from the page's origin.
    window.EXCALIDRAW_ASSET_PATH = new URL(`/${WHITEBOARD_ASSET_FOLDER}/`, document.baseURI).href;
    loading = import('./DrawingEditor').then(
      (module) => module.DrawingEditor,
      (error: unknown) => {
        loading = null;
        throw error;
      },
    );
  }
  return loading;
}
