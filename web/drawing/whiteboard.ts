import type { ComponentType } from 'react';

/** An element of the whiteboard's scene, as far as the drawing window looks at it. */
export interface BoardElement {
  readonly version: number;
  readonly isDeleted: boolean;
}

/** A drawing's picture: a PNG carrying the editable scene, and its width in pixels at scale 1. */
export interface DrawingPicture {
  blob: Blob;
  width: number;
}

/** The live whiteboard, handed to the drawing window once it can be used. */
export interface BoardHandle {
  /** Every element of the scene, deleted ones included. */
  elements(): readonly BoardElement[];
  /** The picture of the non-deleted elements; null when there are none. */
  exportPicture(): Promise<DrawingPicture | null>;
}

/** What the drawing window gives the whiteboard it shows. */
export interface BoardProps<Scene> {
  /** The scene to start from, as `readScene` answered it; null for an empty canvas. */
  scene: Scene | null;
  theme: 'light' | 'dark';
  onReady(handle: BoardHandle): void;
}

/**
 * The drawing editor behind the drawing window: it reads scenes from pictures and draws the
 * board. The real one is the whiteboard library; tests give a small fake.
 */
export interface Whiteboard<Scene = unknown> {
  /**
   * The editable scene that a drawing's picture carries; rejects when it carries none, with a
   * {@link SceneTooLargeError} when it carries one too large to unpack.
   */
  readScene(picture: Blob): Promise<Scene>;
  Board: ComponentType<BoardProps<Scene>>;
}

/** The picture's scene unpacks beyond what is unpacked: the picture opens without it. */
export class SceneTooLargeError extends Error {
  constructor() {
    super('scene too large');
  }
}

/** The scene's version: the sum of its elements' versions, deleted ones included. */
export function sceneVersion(elements: readonly BoardElement[]): number {
  let sum = 0;
  for (const element of elements) sum += element.version;
  return sum;
}
