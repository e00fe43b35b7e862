import { Excalidraw, MainMenu, exportToBlob, loadFromBlob } from '@excalidraw/excalidraw';
import type { ExcalidrawImperativeAPI, ExcalidrawInitialDataState, UIOptions } from '@excalidraw/excalidraw/types';
import '@excalidraw/excalidraw/index.css';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { readDrawingScene } from './embeddedScene';
import { EXPORT_PADDING, exportScale } from './exportScale';
import type { BoardHandle, BoardProps, DrawingPicture, Whiteboard } from './whiteboard';

type Scene = Awaited<ReturnType<typeof loadFromBlob>>;

/** Nothing that loads, saves or exports files on its own, no theme or background switch, no pictures. */
const UI_OPTIONS: Partial<UIOptions> = {
  canvasActions: {
    loadScene: false,
    saveToActiveFile: false,
    export: false,
    saveAsImage: false,
    toggleTheme: false,
    changeViewBackgroundColor: false,
    clearCanvas: true,
  },
  tools: { image: false },
};

async function exportPicture(api: ExcalidrawImperativeAPI): Promise<DrawingPicture | null> {
  const elements = api.getSceneElements();
  if (elements.length === 0) return null;
  let width = 0;
  const blob = await exportToBlob({
    elements,
    files: api.getFiles(),
    mimeType: 'image/png',
    exportPadding: EXPORT_PADDING,
    // Transparent and light even in the dark theme: the picture sits on the page in either theme.
    appState: { exportBackground: false, exportWithDarkMode: false, exportEmbedScene: true },
    getDimensions: (naturalWidth: number, naturalHeight: number) => {
      width = naturalWidth;
      const scale = exportScale(naturalWidth, naturalHeight);
      return { width: naturalWidth * scale, height: naturalHeight * scale, scale };
    },
  });
  return { blob, width };
}

/** The handle once the whiteboard has loaded its scene (its first change report after loading). */
function whenLoaded(api: ExcalidrawImperativeAPI, onReady: (handle: BoardHandle) => void): void {
  const handle: BoardHandle = {
    elements: () => api.getSceneElementsIncludingDeleted(),
    exportPicture: () => exportPicture(api),
  };
  let reported = false;
  const stop = api.onChange((_elements, appState) => {
    if (reported || appState.isLoading) return;
    reported = true;
    queueMicrotask(stop);
    onReady(handle);
  });
}

function Board({ scene, theme, onReady }: BoardProps<Scene>) {
  const initialData = useMemo<ExcalidrawInitialDataState | null>(
    () => (scene ? { elements: scene.elements, files: scene.files, scrollToContent: true } : null),
    [scene],
  );
  const onApi = useCallback((api: ExcalidrawImperativeAPI) => whenLoaded(api, onReady), [onReady]);
  // The whiteboard writes its language and direction onto the document as it mounts (before any
  // effect of this component runs): they are read while rendering, and put back when it goes.
  const [page] = useState(() => ({ lang: document.documentElement.lang, dir: document.documentElement.dir }));
  useEffect(
    () => () => {
      document.documentElement.lang = page.lang;
      document.documentElement.dir = page.dir;
    },
    [page],
  );
  return (
    <div className="drawing-canvas">
      <Excalidraw
        langCode="tr-TR"
        theme={theme}
        autoFocus
        aiEnabled={false}
        UIOptions={UI_OPTIONS}
        initialData={initialData}
        excalidrawAPI={onApi}
      >
        <MainMenu>
          <MainMenu.DefaultItems.ClearCanvas />
          <MainMenu.DefaultItems.Help />
        </MainMenu>
      </Excalidraw>
    </div>
  );
}

/** The whiteboard library behind the drawing window. */
export const excalidrawWhiteboard: Whiteboard<Scene> = {
  readScene: (picture) => readDrawingScene(picture, (scene) => loadFromBlob(scene, null, null)),
  Board,
};
