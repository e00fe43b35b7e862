import { type NodeSelection, Plugin, PluginKey } from '@tiptap/pm/state';
import type { EditorView } from '@tiptap/pm/view';

/** Key of the plugin that keeps a dragged image a move. */
export const imageDragKey = new PluginKey('imageDrag');

const isMac = typeof navigator !== 'undefined' && /Mac/.test(navigator.platform);

/** True while the drag under way carries one image and nothing else. */
function draggingImage(view: EditorView): boolean {
  // The view's typings leave out the dragged node selection it keeps.
  const dragging = view.dragging as (EditorView['dragging'] & { node?: NodeSelection }) | null;
  if (!dragging) return false;
  if (dragging.node) return dragging.node.node.type.name === 'image';
  const { content } = dragging.slice;
  return content.childCount === 1 && content.firstChild!.type.name === 'image';
}

/**
 * Dragging an image in the page moves it, whatever key is held: a copy made by a drag has the
 * same `src`, and the page would then hold two images that resizing or deleting one cannot tell
 * apart. A drop the editor cannot place (outside its text) is refused rather than left to the
 * webview, which would insert a second copy of the image on its own.
 */
export function imageDragPlugin(): Plugin {
  let editorView: EditorView | null = null;
  return new Plugin({
    key: imageDragKey,
    view(view) {
      editorView = view;
      return { destroy: () => (editorView = null) };
    },
    props: {
      // The editor's default for everything else: Ctrl (Alt on a Mac) copies.
      dragCopies: (event) => (editorView && draggingImage(editorView) ? false : isMac ? event.altKey : event.ctrlKey),
      handleDOMEvents: {
        drop(view, event) {
          if (!view.dragging || view.posAtCoords({ left: event.clientX, top: event.clientY })) return false;
          event.preventDefault();
          return true;
        },
      },
    },
  });
}
