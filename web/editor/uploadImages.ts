import type { Editor, EditorEvents } from '@tiptap/core';
import { insertImageAt } from './insertImageAt';

/** Stores one image for the open page and answers its URL (`/api/files/<id>`). */
export type ImageUploader = (file: File) => Promise<{ url: string }>;

/** How the editor gets images into the page: the upload, and where its failures go (an error toast). */
export interface ImageUploads {
  upload: ImageUploader;
  onError: (error: unknown) => void;
}

/**
 * Uploads `files` one after another and inserts each as an image: the first at `position` (or at
 * the selection without one), each following one just after the one before, so they keep their
 * order. The position follows edits made while an upload runs. A failed upload is reported and
 * the next file is still tried; once the editor is destroyed nothing more is done.
 */
export async function uploadImages(editor: Editor, files: readonly File[], uploads: ImageUploads, position?: number): Promise<void> {
  let at = position;
  const follow = ({ transaction, appendedTransactions }: EditorEvents['transaction']) => {
    for (const tr of [transaction, ...appendedTransactions]) if (at !== undefined) at = tr.mapping.map(at, 1);
  };
  editor.on('transaction', follow);
  try {
    for (const file of files) {
      if (editor.isDestroyed) return;
      let url: string;
      try {
        url = (await uploads.upload(file)).url;
      } catch (error) {
        if (editor.isDestroyed) return;
        uploads.onError(error);
        continue;
      }
      if (editor.isDestroyed) return;
      if (!insertImageAt(editor, { src: url }, at)) continue;
      // The cursor now stands just after the new image: the next one goes there. (The mapped
      // point alone would pass the empty paragraph added when the image ends the page.)
      if (at !== undefined) at = editor.state.selection.from;
    }
  } finally {
    editor.off('transaction', follow);
  }
}
