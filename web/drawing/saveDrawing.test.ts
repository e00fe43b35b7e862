// @vitest-environment jsdom
import type { Editor, JSONContent } from '@tiptap/core';
import { describe, expect, it } from 'vitest';
import { docOf, pageEditors, paragraph } from '../editor/testing/pageEditorHarness';
import { DRAWING_FILE_NAME, EMPTY_DRAWING_REMOVED, PAGE_CLOSED, saveDrawing, type DrawingPage, type DrawingTarget } from './saveDrawing';
import type { DrawingPicture } from './whiteboard';

const pages = pageEditors();
const PAGE = 'p1';
const OLD = '/api/files/11111111-1111-4111-8111-111111111111';
const NEW = '/api/files/22222222-2222-4222-8222-222222222222';

const image = (attrs: Record<string, unknown>): JSONContent => ({ type: 'image', attrs });
const imagesOf = (editor: Editor) => (editor.getJSON().content ?? []).filter((node) => node.type === 'image').map((node) => node.attrs);

/** A page open in an editor `editorWidth` pixels wide, with what saving reaches recorded. */
async function openPage(blocks: JSONContent[], editorWidth = 700) {
  const editor = await pages.open(docOf(...blocks));
  Object.defineProperty(editor.view.dom, 'clientWidth', { configurable: true, value: editorWidth });
  const uploads: { file: File; pageId: string }[] = [];
  const toasts: string[] = [];
  const state = { editor: editor as Editor | null, openPageId: PAGE as string | null, duringUpload: () => {} };
  const page: DrawingPage = {
    editor: () => state.editor,
    openPageId: () => state.openPageId,
    upload: async (file, pageId) => {
      uploads.push({ file, pageId });
      state.duringUpload();
      return { url: NEW };
    },
    toast: (text) => toasts.push(text),
  };
  return { editor, page, uploads, toasts, state };
}

const picture = (width: number): DrawingPicture => ({ blob: new Blob(['png'], { type: 'image/png' }), width });
const newDrawing: DrawingTarget = { pageId: PAGE, src: null, oldPictureWidth: null };
const editing = (oldPictureWidth: number | null = null): DrawingTarget => ({ pageId: PAGE, src: OLD, oldPictureWidth });

describe('saving a drawing into its page', () => {
  it('uploads a new drawing as the page’s "cizim.png" and inserts it at the cursor', async () => {
    const { editor, page, uploads } = await openPage([paragraph('önce')]);
    editor.commands.setTextSelection(3);
    await saveDrawing(newDrawing, picture(300), page);
    expect(uploads).toHaveLength(1);
    expect(uploads[0].pageId).toBe(PAGE);
    expect(uploads[0].file.name).toBe(DRAWING_FILE_NAME);
    expect(uploads[0].file.type).toBe('image/png');
    expect(await uploads[0].file.text()).toBe('png');
    expect(imagesOf(editor)).toEqual([{ src: NEW, alt: 'Çizim', title: null, width: 300, height: null, drawing: true }]);
  });

  it.each([
    { what: 'wider than the editor gets the editor’s width', exportWidth: 1500, editorWidth: 640, width: 640 },
    { what: 'in an editor narrower than 120 gets 120', exportWidth: 1500, editorWidth: 90, width: 120 },
  ])('a new drawing $what', async ({ exportWidth, editorWidth, width }) => {
    const { editor, page } = await openPage([paragraph('x')], editorWidth);
    await saveDrawing(newDrawing, picture(exportWidth), page);
    expect(imagesOf(editor).map((attrs) => attrs?.width)).toEqual([width]);
  });

  it.each([
    // Natural width of the old picture (made at scale 2, 800 px) is 400.
    { what: 'shrunk to half keeps half of the new natural width', oldWidth: 200, oldPictureWidth: 800, width: 250 },
    { what: 'without a width in the page takes the new natural width', oldWidth: null, oldPictureWidth: 800, width: 500 },
    { what: 'whose picture was not measured takes the new natural width', oldWidth: 200, oldPictureWidth: null, width: 500 },
  ])('an edited drawing $what, in place of the old one', async ({ oldWidth, oldPictureWidth, width }) => {
    const { editor, page } = await openPage([paragraph('a'), image({ src: OLD, alt: 'Çizim', drawing: true, width: oldWidth, height: 90 }), paragraph('b')]);
    await saveDrawing(editing(oldPictureWidth), picture(500), page);
    expect(imagesOf(editor)).toEqual([{ src: NEW, alt: 'Çizim', title: null, width, height: null, drawing: true }]);
    expect(editor.getText()).toContain('a');
    expect(editor.getText()).toContain('b');
  });

  it('inserts an edited drawing anew when the old one left the page meanwhile', async () => {
    const { editor, page } = await openPage([paragraph('a')]);
    await saveDrawing(editing(800), picture(500), page);
    expect(imagesOf(editor)).toEqual([{ src: NEW, alt: 'Çizim', title: null, width: 500, height: null, drawing: true }]);
  });

  it('adds nothing for an empty new drawing, and removes an edited drawing saved empty', async () => {
    const fresh = await openPage([paragraph('a')]);
    await saveDrawing(newDrawing, null, fresh.page);
    expect(imagesOf(fresh.editor)).toEqual([]);
    expect(fresh.uploads).toEqual([]);
    expect(fresh.toasts).toEqual([]);

    const edited = await openPage([paragraph('a'), image({ src: OLD, alt: 'Çizim', drawing: true }), paragraph('b')]);
    await saveDrawing(editing(800), null, edited.page);
    expect(imagesOf(edited.editor)).toEqual([]);
    expect(edited.uploads).toEqual([]);
    expect(edited.toasts).toEqual([EMPTY_DRAWING_REMOVED]);
  });

  it('fails without touching anything when the page is no longer open', async () => {
    const closed = await openPage([paragraph('a')]);
    closed.state.editor = null;
    await expect(saveDrawing(newDrawing, picture(300), closed.page)).rejects.toThrow(PAGE_CLOSED);
    await expect(saveDrawing(newDrawing, null, closed.page)).rejects.toThrow(PAGE_CLOSED);

    const switched = await openPage([paragraph('a'), image({ src: OLD, drawing: true })]);
    switched.state.openPageId = 'p2';
    await expect(saveDrawing(editing(), null, switched.page)).rejects.toThrow(PAGE_CLOSED);
    expect(imagesOf(switched.editor).map((attrs) => attrs?.src)).toEqual([OLD]);
    expect(closed.uploads.length + switched.uploads.length).toBe(0);
  });

  it('fails when the page is switched while the picture uploads, leaving the page as it was', async () => {
    const { editor, page, state } = await openPage([paragraph('a'), image({ src: OLD, drawing: true, width: 100 })]);
    state.duringUpload = () => (state.openPageId = 'p2');
    await expect(saveDrawing(editing(800), picture(500), page)).rejects.toThrow(PAGE_CLOSED);
    expect(imagesOf(editor).map((attrs) => attrs?.src)).toEqual([OLD]);
  });

  it('lets an upload failure through with the page unchanged', async () => {
    const { editor, page } = await openPage([paragraph('a')]);
    page.upload = () => Promise.reject(new Error('Resim yüklenemedi.'));
    await expect(saveDrawing(newDrawing, picture(300), page)).rejects.toThrow('Resim yüklenemedi.');
    expect(imagesOf(editor)).toEqual([]);
  });
});
