// @vitest-environment jsdom
import type { Editor, JSONContent } from '@tiptap/core';
import { Slice } from '@tiptap/pm/model';
import { NodeSelection, TextSelection } from '@tiptap/pm/state';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { activeFormat } from './activeFormat';
import { findImageBySrc } from './findImageBySrc';
import { EMPTY_IMAGE_SOURCE } from './imageNodeView';
import { insertImageAt } from './insertImageAt';
import { DRAWING_TOOLTIP } from './PageImage';
import { setSealedImageResolver } from './sealedImages';
import { docOf, pageEditors, paragraph } from './testing/pageEditorHarness';
import { FakeSealedImages } from './testing/fakeSealedImages';
import { updateOrRemoveImage } from './updateOrRemoveImage';

const pages = pageEditors();

afterEach(() => setSealedImageResolver(null));

const pageWith = (blocks: JSONContent[], onEditDrawing: ((src: string) => void) | null = null) => pages.open(docOf(...blocks), { onEditDrawing });

const image = (attrs: Record<string, unknown>): JSONContent => ({ type: 'image', attrs });
const blocksOf = (page: Editor) => page.getJSON().content as JSONContent[];
const images = (page: Editor) => [...page.view.dom.querySelectorAll('img')];

describe('image HTML form', () => {
  test('plain, drawing and sealed images are written as stored', async () => {
    const sealed = new FakeSealedImages();
    sealed.cache.set('/api/files/sealed-1', 'blob:one');
    setSealedImageResolver(sealed);
    const page = await pageWith([
      image({ src: '/api/files/a', alt: 'A', width: 120 }),
      image({ src: '/api/files/b', alt: 'Çizim', drawing: true }),
      image({ src: '/api/files/sealed-1' }),
      image({ src: '/api/files/sealed-2' }),
    ]);
    expect(page.getHTML()).toBe(
      '<img src="/api/files/a" alt="A" width="120">' +
        `<img src="/api/files/b" alt="Çizim" title="${DRAWING_TOOLTIP}" data-drawing="">` +
        '<img data-sealed-src="/api/files/sealed-1" src="blob:one">' +
        '<img data-sealed-src="/api/files/sealed-2" src="">' +
        '<p></p>',
    );
  });

  test('reading HTML prefers data-sealed-src, keeps drawings without the tooltip as title, refuses data: sources', async () => {
    const page = await pageWith([paragraph()]);
    page.commands.setContent(
      '<img data-sealed-src="/api/files/s" src="blob:x">' +
        `<img src="/api/files/d" data-drawing="" title="${DRAWING_TOOLTIP}" width="300">` +
        '<img src="/api/files/t" title="Own title">' +
        '<img src="data:image/png;base64,AAAA">' +
        '<img data-sealed-src="data:image/png;base64,AAAA">',
    );
    const attrs = blocksOf(page).filter((node) => node.type === 'image').map((node) => node.attrs);
    expect(attrs).toEqual([
      { src: '/api/files/s', alt: null, title: null, width: null, height: null, drawing: null },
      { src: '/api/files/d', alt: null, title: null, width: 300, height: null, drawing: true },
      { src: '/api/files/t', alt: null, title: 'Own title', width: null, height: null, drawing: null },
    ]);
  });
});

describe('image view', () => {
  test('a sealed image shows the cached object URL at once', async () => {
    const sealed = new FakeSealedImages();
    sealed.cache.set('/api/files/sealed-1', 'blob:one');
    setSealedImageResolver(sealed);
    const page = await pageWith([image({ src: '/api/files/sealed-1' })]);
    expect(images(page)[0].getAttribute('src')).toBe('blob:one');
    expect(sealed.requests).toEqual([]);
  });

  test('an uncached sealed image has no source until the resolver answers, then its URL or "data:,"', async () => {
    const sealed = new FakeSealedImages();
    setSealedImageResolver(sealed);
    const page = await pageWith([image({ src: '/api/files/sealed-1' }), image({ src: '/api/files/sealed-2' }), image({ src: '/api/files/open' })]);
    const [first, second, open] = images(page);
    expect(first.hasAttribute('src')).toBe(false);
    expect(second.hasAttribute('src')).toBe(false);
    expect(open.getAttribute('src')).toBe('/api/files/open');
    await sealed.answer('/api/files/sealed-1', 'blob:one');
    await sealed.answer('/api/files/sealed-2', null);
    expect(first.getAttribute('src')).toBe('blob:one');
    expect(second.getAttribute('src')).toBe(EMPTY_IMAGE_SOURCE);
    // A later patch of the node (here: its alt text) keeps what the resolver answered.
    page.commands.command(({ tr }) => {
      tr.setNodeMarkup(0, undefined, { ...tr.doc.nodeAt(0)!.attrs, alt: 'x' });
      return true;
    });
    expect(images(page)[0]).toBe(first);
    expect(first.getAttribute('src')).toBe('blob:one');
    expect(sealed.requests).toEqual(['/api/files/sealed-1', '/api/files/sealed-2']);
  });

  test('an answer for a source the node no longer shows is dropped', async () => {
    const sealed = new FakeSealedImages();
    setSealedImageResolver(sealed);
    const page = await pageWith([image({ src: '/api/files/sealed-old' })]);
    const [img] = images(page);
    page.commands.command(({ tr }) => {
      tr.setNodeMarkup(0, undefined, { ...tr.doc.nodeAt(0)!.attrs, src: '/api/files/plain' });
      return true;
    });
    await sealed.answer('/api/files/sealed-old', 'blob:old');
    expect(images(page)[0]).toBe(img);
    expect(img.getAttribute('src')).toBe('/api/files/plain');
  });

  test('a width that differs from the shown one rebuilds the view; other changes patch it', async () => {
    const page = await pageWith([image({ src: '/api/files/a', width: 200 })]);
    const setAttrs = (attrs: Record<string, unknown>) =>
      page.commands.command(({ tr }) => {
        tr.setNodeMarkup(0, undefined, { ...tr.doc.nodeAt(0)!.attrs, ...attrs });
        return true;
      });
    const before = images(page)[0];
    setAttrs({ alt: 'patched' });
    expect(images(page)[0]).toBe(before);
    expect(before.getAttribute('alt')).toBe('patched');
    setAttrs({ width: 100 });
    const rebuilt = images(page)[0];
    expect(rebuilt).not.toBe(before);
    expect(rebuilt.style.width).toBe('100px');
  });

  test('double-clicking a drawing asks to edit it; other images do not', async () => {
    const onEditDrawing = vi.fn();
    const page = await pageWith([image({ src: '/api/files/d', drawing: true }), image({ src: '/api/files/p' })], onEditDrawing);
    const [drawing, picture] = images(page);
    picture.dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
    expect(onEditDrawing).not.toHaveBeenCalled();
    drawing.dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
    expect(onEditDrawing).toHaveBeenCalledWith('/api/files/d');
  });
});

describe('image operations', () => {
  const topTypes = (page: Editor) => blocksOf(page).map((node) => (node.type === 'paragraph' ? `p:${(node.content ?? []).map((t) => t.text).join('')}` : `${node.type}:${node.attrs?.src ?? ''}`));

  test('insertImageAt at the cursor splits the paragraph and puts the cursor after the image', async () => {
    const page = await pageWith([paragraph('abcd'), paragraph('end')]);
    page.view.dispatch(page.state.tr.setSelection(TextSelection.create(page.state.doc, 3)));
    expect(insertImageAt(page, { src: '/api/files/x' })).toBe(true);
    expect(topTypes(page)).toEqual(['p:ab', 'image:/api/files/x', 'p:cd', 'p:end']);
    expect(page.state.selection.$from.parent.textContent).toBe('cd');
    expect(page.state.selection.$from.parentOffset).toBe(0);
  });

  test('insertImageAt at the end of a selection, at a position, and with an empty paragraph when it ends the page', async () => {
    const page = await pageWith([paragraph('one'), paragraph('two')]);
    page.view.dispatch(page.state.tr.setSelection(TextSelection.create(page.state.doc, 1, 4)));
    insertImageAt(page, { src: '/api/files/sel' });
    expect(topTypes(page)).toEqual(['p:one', 'image:/api/files/sel', 'p:two']);
    insertImageAt(page, { src: '/api/files/end', drawing: true, width: 90 }, page.state.doc.content.size);
    expect(topTypes(page)).toEqual(['p:one', 'image:/api/files/sel', 'p:two', 'image:/api/files/end', 'p:']);
    expect(page.state.selection.from).toBe(page.state.doc.content.size - 1);
    expect(page.state.doc.child(3).attrs).toMatchObject({ drawing: true, width: 90 });
    expect(insertImageAt(page, { src: '/api/files/far' }, 10_000)).toBe(false);
  });

  test('findImageBySrc and updateOrRemoveImage work on the first image with that source', async () => {
    const page = await pageWith([paragraph('a'), image({ src: '/api/files/d', drawing: true, alt: 'Çizim', width: 300, height: 200 }), paragraph('b'), image({ src: '/api/files/d' })]);
    expect(findImageBySrc(page, '/api/files/d')).toEqual({ pos: 3, size: 1, attrs: { src: '/api/files/d', alt: 'Çizim', title: null, width: 300, height: 200, drawing: true } });
    expect(findImageBySrc(page, '/api/files/none')).toBeNull();
    expect(updateOrRemoveImage(page, '/api/files/d', { src: '/api/files/new', width: 150 })).toBe(true);
    expect(page.state.doc.child(1).attrs).toEqual({ src: '/api/files/new', alt: 'Çizim', title: null, width: 150, height: null, drawing: true });
    expect(page.state.selection.$from.parent.textContent).toBe('b');
    expect(updateOrRemoveImage(page, '/api/files/d', null)).toBe(true);
    expect(topTypes(page)).toEqual(['p:a', 'image:/api/files/new', 'p:b', 'p:']);
    expect(updateOrRemoveImage(page, '/api/files/d', null)).toBe(false);
  });

  test('the toolbar state names a selected drawing', async () => {
    const page = await pageWith([image({ src: '/api/files/d', drawing: true }), image({ src: '/api/files/p' })]);
    page.view.dispatch(page.state.tr.setSelection(NodeSelection.create(page.state.doc, 0)));
    expect(activeFormat(page).drawingSrc).toBe('/api/files/d');
    page.view.dispatch(page.state.tr.setSelection(NodeSelection.create(page.state.doc, 1)));
    expect(activeFormat(page).drawingSrc).toBeNull();
  });
});

describe('pasted and dropped images', () => {
  const png = (name: string) => new File([new Uint8Array([1, 2, 3])], name, { type: 'image/png' });
  const text = new File(['x'], 'notes.txt', { type: 'text/plain' });

  /** An uploader whose answers the test gives one by one. */
  function uploads() {
    const calls: { file: File; settle: (url: string | Error) => void }[] = [];
    const onError = vi.fn();
    const upload = (file: File) =>
      new Promise<{ url: string }>((resolve, reject) => {
        calls.push({ file, settle: (answer) => (answer instanceof Error ? reject(answer) : resolve({ url: answer })) });
      });
    const next = async (answer: string | Error) => {
      await vi.waitFor(() => expect(calls.length).toBeGreaterThan(0));
      calls.shift()!.settle(answer);
      await new Promise((resolve) => setTimeout(resolve, 0));
    };
    return { hooks: { upload, onError }, calls, onError, next };
  }

  const mountWithUploads = (blocks: JSONContent[], hooks: ReturnType<typeof uploads>['hooks']) => pages.open(docOf(...blocks), { onEditDrawing: null, uploads: hooks });

  function paste(page: Editor, files: File[], plain: string): void {
    const event = new Event('paste', { bubbles: true, cancelable: true });
    Object.defineProperty(event, 'clipboardData', {
      value: { files, types: ['text/plain', 'Files'], getData: (type: string) => (type === 'text/plain' ? plain : '') },
    });
    page.view.dom.dispatchEvent(event);
  }

  const imageSources = (page: Editor) => blocksOf(page).filter((node) => node.type === 'image').map((node) => node.attrs?.src);

  test('a paste with an image file and text inserts only the image', async () => {
    const up = uploads();
    const page = await mountWithUploads([paragraph('ab')], up.hooks);
    page.view.dispatch(page.state.tr.setSelection(TextSelection.create(page.state.doc, 3)));
    paste(page, [png('a.png'), text], 'pasted words');
    await up.next('/api/files/p1');
    expect(imageSources(page)).toEqual(['/api/files/p1']);
    expect(page.state.doc.textContent).toBe('ab');
    expect(up.calls).toHaveLength(0);
  });

  test('a paste without image files is the editor’s own', async () => {
    const up = uploads();
    const page = await mountWithUploads([paragraph('ab')], up.hooks);
    page.view.dispatch(page.state.tr.setSelection(TextSelection.create(page.state.doc, 3)));
    paste(page, [text], 'pasted');
    expect(page.state.doc.textContent).toBe('abpasted');
  });

  test('dropped files upload one after another, keep their order at the drop point, and a failure skips only its file', async () => {
    const up = uploads();
    const page = await mountWithUploads([paragraph('abcd'), paragraph('end')], up.hooks);
    page.view.posAtCoords = () => ({ pos: 3, inside: -1, affinity: 1 });
    const drop = (moved: boolean) =>
      page.view.someProp('handleDrop', (handle) => handle(page.view, { dataTransfer: { files: [png('1.png'), png('2.png'), png('3.png')] }, preventDefault() {} } as unknown as DragEvent, Slice.empty, moved));
    expect(drop(true)).toBeFalsy();
    expect(drop(false)).toBe(true);
    // Text typed elsewhere while uploading moves the drop point along.
    page.view.dispatch(page.state.tr.insertText('>>', 1));
    await up.next('/api/files/one');
    await up.next(new Error('disk full'));
    await up.next('/api/files/three');
    expect(up.onError).toHaveBeenCalledTimes(1);
    expect(up.onError.mock.calls[0][0]).toEqual(new Error('disk full'));
    expect(blocksOf(page).map((node) => node.type === 'image' ? node.attrs?.src : node.content?.map((t) => t.text).join(''))).toEqual([
      '>>ab',
      '/api/files/one',
      '/api/files/three',
      'cd',
      'end',
    ]);
  });

  test('files dropped at the end of the page stay together before the closing empty paragraph', async () => {
    const up = uploads();
    const page = await mountWithUploads([paragraph('ab')], up.hooks);
    page.view.posAtCoords = () => ({ pos: 4, inside: -1, affinity: 1 });
    page.view.someProp('handleDrop', (handle) => handle(page.view, { dataTransfer: { files: [png('1.png'), png('2.png')] }, preventDefault() {} } as unknown as DragEvent, Slice.empty, false));
    await up.next('/api/files/one');
    await up.next('/api/files/two');
    expect(blocksOf(page).map((node) => node.type === 'image' ? node.attrs?.src : node.content?.map((t) => t.text).join('') ?? '')).toEqual(['ab', '/api/files/one', '/api/files/two', '']);
  });

  test('once the editor is gone the remaining files are not uploaded', async () => {
    const up = uploads();
    const page = await mountWithUploads([paragraph('x')], up.hooks);
    paste(page, [png('1.png'), png('2.png')], '');
    await vi.waitFor(() => expect(up.calls).toHaveLength(1));
    page.destroy();
    await up.next('/api/files/late');
    expect(up.calls).toHaveLength(0);
    expect(up.onError).not.toHaveBeenCalled();
  });
});

describe('dragging an image in the page', () => {
  function dragEvent(type: string, init: { ctrlKey?: boolean } = {}): Event {
    const event = new Event(type, { bubbles: true, cancelable: true });
    const dataTransfer = { files: [], types: [], clearData() {}, setData() {}, getData: () => '', effectAllowed: '' };
    Object.defineProperties(event, { dataTransfer: { value: dataTransfer }, ctrlKey: { value: !!init.ctrlKey }, altKey: { value: !!init.ctrlKey }, clientX: { value: 1 }, clientY: { value: 1 } });
    return event;
  }

  /** Drags the page's only image (selected, as a press on it selects it) and drops it at `to` (null: outside the text). */
  function dragImage(page: Editor, to: number | null, ctrlKey: boolean): Event {
    const at = blocksOf(page).findIndex((node) => node.type === 'image');
    let position = 0;
    page.state.doc.forEach((_node, offset, index) => {
      if (index === at) position = offset;
    });
    page.view.dispatch(page.state.tr.setSelection(NodeSelection.create(page.state.doc, position)));
    page.view.posAtCoords = () => ({ pos: position, inside: position, affinity: 1 });
    images(page)[0].dispatchEvent(dragEvent('dragstart'));
    page.view.posAtCoords = () => (to === null ? null : { pos: to, inside: -1, affinity: 1 as const });
    const drop = dragEvent('drop', { ctrlKey });
    page.view.dom.dispatchEvent(drop);
    return drop;
  }

  const kinds = (page: Editor) => blocksOf(page).map((node) => (node.type === 'image' ? 'image' : (node.content?.map((t) => t.text).join('') ?? '')));

  test.each([false, true])('moves it, never copies it (Ctrl held: %s)', async (ctrlKey) => {
    const page = await pageWith([paragraph('ab'), image({ src: '/api/files/a' }), paragraph('cd')]);
    dragImage(page, page.state.doc.content.size - 1, ctrlKey);
    expect(kinds(page)).toEqual(['ab', 'cd', 'image', '']);
  });

  test('a drop outside the text is refused, so the webview cannot insert a copy', async () => {
    const page = await pageWith([paragraph('ab'), image({ src: '/api/files/a' }), paragraph('cd')]);
    const drop = dragImage(page, null, false);
    expect(drop.defaultPrevented).toBe(true);
    expect(kinds(page)).toEqual(['ab', 'image', 'cd']);
  });

  test('Ctrl still copies dragged text', async () => {
    const page = await pageWith([paragraph('ab'), paragraph('cd')]);
    page.view.dispatch(page.state.tr.setSelection(TextSelection.create(page.state.doc, 1, 3)));
    page.view.posAtCoords = () => ({ pos: 2, inside: -1, affinity: 1 });
    page.view.dom.querySelector('p')!.dispatchEvent(dragEvent('dragstart'));
    page.view.posAtCoords = () => ({ pos: 7, inside: -1, affinity: 1 });
    page.view.dom.dispatchEvent(dragEvent('drop', { ctrlKey: true }));
    expect(page.state.doc.textContent).toBe('abcdab');
  });
});
