// @vitest-environment jsdom
import type { Editor, JSONContent } from '@tiptap/core';
import type { ComponentType } from 'react';
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { currentEditor, setSealedImageResolver, type SealedImageResolver } from '../editor';
import { docOf, pageEditors, paragraph } from '../editor/testing/pageEditorHarness';
import { byText, click, settle, showDialogs, testStore, unmountDialogs } from '../screens/dialogs/testing/dialogTest';
import type { FakeApi } from '../screens/dialogs/testing/FakeApi';
import type { AppStore } from '../state/AppStore';
import { api } from '../storage/ApiClient';
import { DRAWING_UNREADABLE, OPENING_DRAWING } from './DrawingDialog';
import { DrawingWindow, OPENING_TOOL, type DrawingEditorProps } from './DrawingWindow';
import { PAGE_CLOSED } from './saveDrawing';
import { element, FakeWhiteboard } from './testing/fakeWhiteboard';

vi.mock('../storage/ApiClient', async () => {
  const { FakeApi } = await import('../screens/dialogs/testing/FakeApi');
  return { api: new FakeApi() };
});
const fake = api as unknown as FakeApi;

const loader = vi.hoisted(() => vi.fn<() => Promise<ComponentType<DrawingEditorProps>>>());
vi.mock('./loadDrawingEditor', () => ({ loadDrawingEditor: loader }));

const pages = pageEditors();
const PAGE = 'p1';
const OLD = '/api/files/11111111-1111-4111-8111-111111111111';
const NEW = '/api/files/22222222-2222-4222-8222-222222222222';

let whiteboard: FakeWhiteboard;
const FakeEditor = (props: DrawingEditorProps) => <DrawingWindow whiteboard={whiteboard} {...props} />;

/** A promise settled from outside. */
function later<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((yes, no) => ((resolve = yes), (reject = no)));
  return { promise, resolve, reject };
}

const uploads: { file: File; pageId: string | null | undefined }[] = [];
let fetched: string[] = [];
let unregister: () => void = () => {};

async function openDrawing(src: string | null, blocks: JSONContent[] = [paragraph('a')]): Promise<{ store: AppStore; editor: Editor }> {
  const editor = await pages.open(docOf(...blocks));
  Object.defineProperty(editor.view.dom, 'clientWidth', { configurable: true, value: 700 });
  unregister = currentEditor.register(editor);
  const store = testStore(fake, { activePageId: PAGE });
  store.openDialog({ type: 'drawing', pageId: PAGE, src });
  await showDialogs(store);
  await settle();
  return { store, editor };
}

const imageSources = (editor: Editor) => (editor.getJSON().content ?? []).filter((n) => n.type === 'image').map((n) => n.attrs?.src);
const panel = () => document.querySelector('.drawing-panel')?.textContent ?? null;
const toasts = (store: AppStore) => store.getState().toasts.map(({ text, kind }) => ({ text, kind }));

beforeEach(() => {
  fake.reset();
  whiteboard = new FakeWhiteboard();
  loader.mockReset();
  loader.mockResolvedValue(FakeEditor);
  uploads.length = 0;
  fake.uploadImage = async (file, pageId) => {
    uploads.push({ file: file as File, pageId });
    return { id: 'x', url: NEW };
  };
  fetched = [];
  vi.stubGlobal('fetch', async (url: URL) => {
    fetched.push(url.pathname);
    return url.pathname === OLD ? new Response('scene:eski', { status: 200 }) : new Response('', { status: 404 });
  });
});
afterEach(() => {
  unmountDialogs();
  unregister();
  setSealedImageResolver(null);
  vi.unstubAllGlobals();
});

describe('the drawing dialog', () => {
  it('waits for the drawing tool, then saves a new drawing into the page and closes', async () => {
    const tool = later<ComponentType<DrawingEditorProps>>();
    loader.mockReturnValue(tool.promise);
    const { store, editor } = await openDrawing(null);
    expect(panel()).toBe(OPENING_TOOL);
    await act(async () => tool.resolve(FakeEditor));
    await settle();
    whiteboard.elements = [element(1)];
    whiteboard.picture = { blob: new Blob(['png']), width: 260 };
    await click(byText('Kaydet'));
    await settle();
    expect(uploads.map((u) => [u.file.name, u.pageId])).toEqual([['cizim.png', PAGE]]);
    expect(imageSources(editor)).toEqual([NEW]);
    expect(store.getState().dialog).toBeNull();
  });

  it('fetches the edited drawing from the application origin and opens its scene', async () => {
    const { store } = await openDrawing(OLD, [paragraph('a'), { type: 'image', attrs: { src: OLD, drawing: true } }]);
    expect(fetched).toEqual([OLD]);
    expect(document.querySelector<HTMLElement>('.fake-board')?.dataset.scene).toBe('eski');
    expect(store.getState().dialog?.type).toBe('drawing');
  });

  it('shows "Çizim açılıyor…" while the picture comes', async () => {
    const answer = later<Response>();
    vi.stubGlobal('fetch', () => answer.promise);
    await openDrawing(OLD);
    expect(panel()).toBe(OPENING_DRAWING);
    await act(async () => answer.resolve(new Response('scene:eski')));
    await settle();
    expect(panel()).toBeNull();
    expect(document.querySelector<HTMLElement>('.fake-board')?.dataset.scene).toBe('eski');
  });

  it('reads a drawing of a locked section through the resolver, never by URL', async () => {
    const resolver: SealedImageResolver = {
      sealed: (url) => url === OLD,
      cached: () => null,
      url: async () => null,
      blob: async () => new Blob(['scene:kilitli'], { type: 'image/png' }),
    };
    setSealedImageResolver(resolver);
    await openDrawing(OLD);
    expect(fetched).toEqual([]);
    expect(document.querySelector<HTMLElement>('.fake-board')?.dataset.scene).toBe('kilitli');
  });

  it.each([
    { what: 'a failure status', src: '/api/files/33333333-3333-4333-8333-333333333333', sealed: false },
    { what: 'a sealed picture without data', src: OLD, sealed: true },
  ])('closes with "Çizim açılamadı." on $what, the page unchanged', async ({ src, sealed }) => {
    if (sealed) setSealedImageResolver({ sealed: () => true, cached: () => null, url: async () => null, blob: async () => null });
    const { store, editor } = await openDrawing(src, [paragraph('a'), { type: 'image', attrs: { src, drawing: true } }]);
    expect(store.getState().dialog).toBeNull();
    expect(toasts(store)).toEqual([{ text: DRAWING_UNREADABLE, kind: 'error' }]);
    expect(imageSources(editor)).toEqual([src]);
  });

  it('drops a picture that fails after the dialog was closed', async () => {
    const answer = later<Response>();
    vi.stubGlobal('fetch', () => answer.promise);
    const { store } = await openDrawing(OLD);
    act(() => store.closeDialog());
    await act(async () => answer.resolve(new Response('', { status: 500 })));
    await settle();
    expect(toasts(store)).toEqual([]);
  });

  it('stays open with the error when the page was closed before saving', async () => {
    const { store, editor } = await openDrawing(null);
    act(() => store.set({ activePageId: 'p2' }));
    whiteboard.elements = [element(1)];
    whiteboard.picture = { blob: new Blob(['png']), width: 260 };
    await click(byText('Kaydet'));
    await settle();
    expect(toasts(store)).toEqual([{ text: PAGE_CLOSED, kind: 'error' }]);
    expect(store.getState().dialog?.type).toBe('drawing');
    expect(uploads).toEqual([]);
    expect(imageSources(editor)).toEqual([]);
  });
});
