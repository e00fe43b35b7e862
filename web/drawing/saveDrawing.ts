import type { Editor } from '@tiptap/core';
import { findImageBySrc, insertImageAt, updateOrRemoveImage } from '../editor';
import { maxDrawingWidth, placedWidth, relativeSize } from './drawingWidth';
import type { DrawingPicture } from './whiteboard';

export const PAGE_CLOSED = 'Sayfa kapandığı için çizim kaydedilemedi.';
export const EMPTY_DRAWING_REMOVED = 'Boş çizim sayfadan kaldırıldı.';
/** The name a drawing's picture is uploaded under. */
export const DRAWING_FILE_NAME = 'cizim.png';
/** The `alt` of every drawing. */
export const DRAWING_ALT = 'Çizim';

/** The drawing being saved: its page, the drawing it replaces (null for a new one) and that one's picture width. */
export interface DrawingTarget {
  pageId: string;
  src: string | null;
  /** The old picture's width in pixels, when it was fetched and measured. */
  oldPictureWidth: number | null;
}

/** What saving reaches outside the drawing. */
export interface DrawingPage {
  /** The open page's editor, or null while none is shown. */
  editor(): Editor | null;
  /** The id of the page open in the window, or null. */
  openPageId(): string | null;
  upload(picture: File, pageId: string): Promise<{ url: string }>;
  toast(text: string): void;
}

/** The editor of the target's page, when it is still the open one; else the save must fail. */
function pageEditor(target: DrawingTarget, page: DrawingPage): Editor {
  const editor = page.editor();
  if (!editor || editor.isDestroyed || page.openPageId() !== target.pageId) throw new Error(PAGE_CLOSED);
  return editor;
}

/**
 * Puts a saved drawing into its page. An empty drawing removes the drawing it edits (with a
 * toast) and adds nothing when new. Otherwise the picture is uploaded as the page's and either
 * replaces the edited drawing, keeping the size it was shown at relative to its natural width,
 * or is inserted at the selection, never wider than the editor. Fails, changing nothing, when
 * the page is no longer open, also when it was switched while the picture was uploading.
 */
export async function saveDrawing(target: DrawingTarget, result: DrawingPicture | null, page: DrawingPage): Promise<void> {
  const before = pageEditor(target, page);
  if (!result) {
    if (target.src && findImageBySrc(before, target.src) && updateOrRemoveImage(before, target.src, null)) page.toast(EMPTY_DRAWING_REMOVED);
    return;
  }
  const file = new File([result.blob], DRAWING_FILE_NAME, { type: 'image/png' });
  const { url } = await page.upload(file, target.pageId);
  const editor = pageEditor(target, page);
  const maxWidth = maxDrawingWidth(editor.view.dom.clientWidth);
  const attrs = { src: url, alt: DRAWING_ALT, drawing: true };
  const old = target.src ? findImageBySrc(editor, target.src) : null;
  if (target.src && old) {
    const factor = relativeSize(old.attrs.width, target.oldPictureWidth);
    updateOrRemoveImage(editor, target.src, { ...attrs, width: placedWidth(result.width, maxWidth, factor) });
    return;
  }
  insertImageAt(editor, { ...attrs, width: placedWidth(result.width, maxWidth) });
}
