import type { ResizableNodeView } from '@tiptap/core';
import { Image, type ImageOptions } from '@tiptap/extension-image';
import { pageImageView, type EditDrawing } from './imageNodeView';
import { imageDragPlugin } from './imageDragPlugin';
import { imageTransferPlugin } from './imageTransferPlugin';
import { isSealedImage, sealedImageResolver } from './sealedImages';
import type { ImageUploads } from './uploadImages';

/** Tooltip of a drawing in the page. */
export const DRAWING_TOOLTIP = 'Düzenlemek için çift tıkla';

/** Options of {@link PageImage}. */
export interface PageImageOptions extends ImageOptions {
  /** Called with the `src` of a drawing the user double-clicked. */
  onEditDrawing: EditDrawing | null;
  /** Where pasted and dropped image files go; without it they are left to the editor's own handling. */
  uploads: ImageUploads | null;
}

/**
 * The `image` node: a block, draggable, resizable with its aspect ratio kept and at least 60 × 40
 * pixels, with the attributes `src`, `alt`, `title`, `width`, `height` (all null by default) and
 * `drawing` (null; true for drawings, HTML `data-drawing=""` with a tooltip). A sealed `src` is
 * written to HTML as `data-sealed-src` with the resolver's cached object URL (or "") as `src`,
 * and read back preferring `data-sealed-src`, so an object URL never reaches a page. `data:`
 * sources are not accepted. Pasted and dropped image files go to the `uploads` option; an image
 * dragged within the page is always moved.
 */
export const PageImage = Image.extend<PageImageOptions>({
  addOptions() {
    return {
      ...(this.parent?.() as ImageOptions),
      inline: false,
      allowBase64: false,
      resize: { enabled: true, minWidth: 60, minHeight: 40, alwaysPreserveAspectRatio: true },
      onEditDrawing: null,
      uploads: null,
    };
  },

  addAttributes() {
    return {
      ...this.parent?.(),
      src: {
        default: null,
        parseHTML: (element: HTMLElement) => element.getAttribute('data-sealed-src') ?? element.getAttribute('src'),
        renderHTML: (attributes: { src?: unknown }) => {
          const src = attributes.src;
          if (!isSealedImage(src)) return { src };
          return { 'data-sealed-src': src, src: sealedImageResolver()?.cached(src) ?? '' };
        },
      },
      title: {
        default: null,
        // The drawing tooltip is written as the title; it must not come back as the image's own.
        parseHTML: (element: HTMLElement) => {
          const title = element.getAttribute('title');
          return element.hasAttribute('data-drawing') && title === DRAWING_TOOLTIP ? null : title;
        },
      },
      drawing: {
        default: null,
        parseHTML: (element: HTMLElement) => (element.hasAttribute('data-drawing') ? true : null),
        renderHTML: (attributes: { drawing?: unknown }) => (attributes.drawing ? { 'data-drawing': '', title: DRAWING_TOOLTIP } : {}),
      },
    };
  },

  parseHTML() {
    return [{ tag: 'img[data-sealed-src]:not([data-sealed-src^="data:"])' }, { tag: 'img[src]:not([src^="data:"])' }];
  },

  addProseMirrorPlugins() {
    const plugins = [...(this.parent?.() ?? []), imageDragPlugin()];
    return this.options.uploads ? [...plugins, imageTransferPlugin(this.editor, this.options.uploads)] : plugins;
  },

  addNodeView() {
    const base = this.parent?.();
    if (!base) return null;
    const onEditDrawing = this.options.onEditDrawing;
    return (props) => pageImageView(base(props) as unknown as ResizableNodeView, props.node, onEditDrawing);
  },
});
