import type { ResizableNodeView } from '@tiptap/core';
import type { Node as ProseMirrorNode } from '@tiptap/pm/model';
import type { NodeView } from '@tiptap/pm/view';
import { isSealedImage, sealedImageResolver } from './sealedImages';

/** What a double click on a drawing reports: the drawing's `src`. */
export type EditDrawing = (src: string) => void;

/** The source shown for a sealed image whose data cannot be had: an empty image, not a broken request. */
export const EMPTY_IMAGE_SOURCE = 'data:,';

/**
 * Adds the page's own behaviour to the library's resizable image view: sealed images are shown
 * through the resolver's object URLs, a width that no longer matches the node (remote change,
 * undo) rebuilds the view, and a double click on a drawing calls `onEditDrawing`.
 */
export function pageImageView(view: ResizableNodeView, node: ProseMirrorNode, onEditDrawing: EditDrawing | null): NodeView {
  const img = view.element as HTMLImageElement;
  let current = node;
  let destroyed = false;
  // The resolver's answer for the source being shown, so that patches by the library (which
  // know only the cached object URL) do not ask again or blank a shown image.
  let answered: { src: string; url: string } | null = null;
  let pending: string | null = null;

  const showSource = () => {
    const src = current.attrs.src as unknown;
    const resolver = sealedImageResolver();
    if (!isSealedImage(src) || !resolver) return;
    const shown = resolver.cached(src) ?? (answered?.src === src ? answered.url : null);
    if (shown !== null) {
      if (img.getAttribute('src') !== shown) img.src = shown;
      return;
    }
    img.removeAttribute('src');
    if (pending === src) return;
    pending = src;
    const settle = (url: string | null) => {
      if (pending === src) pending = null;
      if (destroyed || current.attrs.src !== src) return;
      answered = { src, url: url ?? EMPTY_IMAGE_SOURCE };
      img.src = answered.url;
    };
    resolver.url(src).then(settle, () => settle(null));
  };

  const onDoubleClick = (event: MouseEvent) => {
    const src = current.attrs.src as unknown;
    if (!current.attrs.drawing || typeof src !== 'string' || !onEditDrawing) return;
    event.preventDefault();
    event.stopPropagation();
    onEditDrawing(src);
  };
  view.dom.addEventListener('dblclick', onDoubleClick);
  showSource();

  return {
    dom: view.dom,
    update(next, decorations, innerDecorations) {
      if (next.type !== current.type) return false;
      const resizing = view.dom.dataset.resizeState === 'true';
      const width = next.attrs.width ? `${next.attrs.width}px` : '';
      if (!resizing && img.style.width !== width) return false;
      if (!view.update(next, decorations, innerDecorations)) return false;
      current = next;
      showSource();
      return true;
    },
    destroy() {
      destroyed = true;
      view.dom.removeEventListener('dblclick', onDoubleClick);
      view.destroy();
    },
  };
}
