import type { Editor } from '@tiptap/core';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import { imageFilesOf } from './imageFilesOf';
import { uploadImages, type ImageUploads } from './uploadImages';

/** Key of the plugin that turns pasted and dropped image files into uploaded images. */
export const imageTransferKey = new PluginKey('imageTransfer');

/**
 * Takes over a paste that carries image files (nothing else of it is pasted) and a drop of image
 * files from outside the editor, and hands the files, with the drop position if there is one, to
 * the uploads. Moves inside the editor and payloads without image files keep the editor's own
 * handling.
 */
export function imageTransferPlugin(editor: Editor, uploads: ImageUploads): Plugin {
  return new Plugin({
    key: imageTransferKey,
    props: {
      handlePaste(_view, event) {
        const files = imageFilesOf(event.clipboardData);
        if (files.length === 0) return false;
        event.preventDefault();
        void uploadImages(editor, files, uploads);
        return true;
      },
      handleDrop(view, event, _slice, moved) {
        if (moved) return false;
        const files = imageFilesOf(event.dataTransfer);
        if (files.length === 0) return false;
        event.preventDefault();
        const position = view.posAtCoords({ left: event.clientX, top: event.clientY })?.pos;
        void uploadImages(editor, files, uploads, position);
        return true;
      },
    },
  });
}
