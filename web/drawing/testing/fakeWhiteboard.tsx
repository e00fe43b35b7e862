import { useEffect } from 'react';
import { readDrawingScene } from '../embeddedScene';
import type { BoardElement, BoardHandle, BoardProps, DrawingPicture, Whiteboard } from '../whiteboard';

/**
 * A whiteboard for tests: a PNG picture (by its signature) carries its scene as the real whiteboard embeds it and
 * is read through the same capped reader, whose scene text becomes the scene; any other picture
 * "carries" a scene when its text starts with "scene:"; the
 * board shows the scene it was given, reports itself ready when `ready()` is called (or at once),
 * and exports what `picture` says. Tests change `elements` to stand for drawing.
 */
export class FakeWhiteboard implements Whiteboard<string> {
  elements: BoardElement[] = [];
  picture: DrawingPicture | null = null;
  exportFailure: Error | null = null;
  /** Resolves the pending export, when `holdExport` is set. */
  holdExport = false;
  private pendingExport: (() => void) | null = null;
  private readyCallbacks: (() => void)[] = [];
  readyAtOnce = true;

  readonly handle: BoardHandle = {
    elements: () => this.elements,
    exportPicture: async () => {
      if (this.holdExport) await new Promise<void>((resolve) => (this.pendingExport = resolve));
      if (this.exportFailure) throw this.exportFailure;
      return this.picture;
    },
  };

  async readScene(picture: Blob): Promise<string> {
    const head = new Uint8Array(await picture.slice(0, 4).arrayBuffer());
    if (head[0] === 0x89 && head[1] === 0x50 && head[2] === 0x4e && head[3] === 0x47) return readDrawingScene(picture, (scene) => scene.text());
    const text = await picture.text();
    if (!text.startsWith('scene:')) throw new Error('no scene in the picture');
    return text.slice('scene:'.length);
  }

  /** Makes the board ready when it was drawn with `readyAtOnce` off. */
  ready(): void {
    for (const callback of this.readyCallbacks.splice(0)) callback();
  }

  finishExport(): void {
    this.pendingExport?.();
    this.pendingExport = null;
  }

  Board = ({ scene, theme, onReady }: BoardProps<string>) => {
    useEffect(() => {
      const report = () => onReady(this.handle);
      if (this.readyAtOnce) report();
      else this.readyCallbacks.push(report);
    }, [onReady]);
    return <div className="fake-board" data-scene={scene ?? ''} data-theme={theme} tabIndex={0} />;
  };
}

/** An element as the whiteboard keeps it. */
export const element = (version: number, isDeleted = false): BoardElement => ({ version, isDeleted });
