// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { byText, click, settle } from '../screens/dialogs/testing/dialogTest';
import { DrawingWindow, HINT_EXISTING, HINT_NEW, HINT_NO_SCENE, HINT_SCENE_TOO_LARGE, HINT_UNSAVED, type DrawingEditorProps } from './DrawingWindow';
import { SCENE_LIMIT } from './embeddedScene';
import { element, FakeWhiteboard } from './testing/fakeWhiteboard';
import { scenePicture } from './testing/scenePicture';
import type { DrawingPicture } from './whiteboard';

let whiteboard: FakeWhiteboard;
let root: Root | null = null;
let onSave: ReturnType<typeof vi.fn<(result: DrawingPicture | null) => Promise<void>>>;
let onClose: ReturnType<typeof vi.fn<() => void>>;
let onError: ReturnType<typeof vi.fn<(text: string) => void>>;

async function show(source: Blob | null = null, props: Partial<DrawingEditorProps> = {}) {
  const container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  await act(async () =>
    root!.render(<DrawingWindow whiteboard={whiteboard} source={source} onSave={onSave} onClose={onClose} onError={onError} theme="light" {...props} />),
  );
  await settle();
}

const hint = () => document.querySelector('.drawing-hint');
const board = () => document.querySelector<HTMLElement>('.fake-board')!;
const pressInBoard = () => act(async () => board().dispatchEvent(new Event('pointerdown', { bubbles: true })));
const keyInBoard = () => act(async () => board().dispatchEvent(new KeyboardEvent('keydown', { key: 'r', bubbles: true })));

beforeEach(() => {
  whiteboard = new FakeWhiteboard();
  onSave = vi.fn(async () => undefined);
  onClose = vi.fn();
  onError = vi.fn();
});
afterEach(() => {
  act(() => root?.unmount());
  root = null;
  document.body.innerHTML = '';
});

describe('the drawing window', () => {
  it('is a window labelled "Çizim" whose hint tells how a new or an existing drawing is saved', async () => {
    await show();
    expect(document.querySelector('[role="dialog"]')?.getAttribute('aria-label')).toBe('Çizim');
    expect(document.querySelector('.drawing-title')?.textContent).toBe('Çizim');
    expect(hint()?.textContent).toBe(HINT_NEW);
    expect(board().dataset.scene).toBe('');
    act(() => root!.unmount());

    await show(new Blob(['scene:kare']));
    expect(hint()?.textContent).toBe(HINT_EXISTING);
    expect(hint()?.classList.contains('drawing-hint-warning')).toBe(false);
    expect(board().dataset.scene).toBe('kare');
  });

  it.each([
    { what: 'a picture without a scene', picture: () => new Blob(['just a picture']), hint: HINT_NO_SCENE },
    { what: 'a drawing whose scene unpacks beyond the limit', picture: () => scenePicture('a'.repeat(SCENE_LIMIT + 1)), hint: HINT_SCENE_TOO_LARGE },
  ])('opens $what as a plain picture, on an empty canvas with its warning', async ({ picture, hint: expected }) => {
    await show(picture());
    expect(board().dataset.scene).toBe('');
    expect(hint()?.textContent).toBe(expected);
    expect(hint()?.classList.contains('drawing-hint-warning')).toBe(true);
  });

  it('opens the scene a drawing carries', async () => {
    await show(scenePicture('{"type":"excalidraw","elements":[]}'));
    expect(board().dataset.scene).toBe('{"type":"excalidraw","elements":[]}');
    expect(hint()?.textContent).toBe(HINT_EXISTING);
  });

  it('keeps "Kaydet" off until the whiteboard is ready', async () => {
    whiteboard.readyAtOnce = false;
    await show();
    expect(byText('Kaydet').hasAttribute('disabled')).toBe(true);
    await act(async () => whiteboard.ready());
    expect(byText('Kaydet').hasAttribute('disabled')).toBe(false);
  });

  it.each([
    { what: 'without touching the whiteboard', touch: async () => {}, change: false, asks: false },
    { what: 'after a press that changed nothing', touch: pressInBoard, change: false, asks: false },
    { what: 'after a press and a change', touch: pressInBoard, change: true, asks: true },
    { what: 'after a key and a change', touch: keyInBoard, change: true, asks: true },
  ])('"Vazgeç" $what: asks first = $asks', async ({ touch, change, asks }) => {
    whiteboard.elements = [element(2)];
    await show();
    await touch();
    if (change) whiteboard.elements = [element(2, true), element(1)];
    await click(byText('Vazgeç'));
    expect(onClose).toHaveBeenCalledTimes(asks ? 0 : 1);
    expect(hint()?.textContent).toBe(asks ? HINT_UNSAVED : HINT_NEW);
  });

  it('asks about unsaved changes: "Çizime dön" goes back, "Kaydetmeden kapat" closes without saving', async () => {
    await show();
    await pressInBoard();
    whiteboard.elements = [element(1)];
    await click(byText('Vazgeç'));
    expect(hint()?.classList.contains('drawing-hint-warning')).toBe(true);
    expect(byText('Kaydetmeden kapat').className).toContain('btn-danger');
    await click(byText('Çizime dön'));
    expect(hint()?.textContent).toBe(HINT_NEW);
    expect(onClose).not.toHaveBeenCalled();

    await click(byText('Vazgeç'));
    await click(byText('Kaydetmeden kapat'));
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(onSave).not.toHaveBeenCalled();
  });

  it('saves the exported picture, or null for an empty drawing, with the buttons off meanwhile', async () => {
    const picture = { blob: new Blob(['png']), width: 320 };
    whiteboard.picture = picture;
    whiteboard.holdExport = true;
    await show();
    await click(byText('Kaydet'));
    expect(byText('Kaydediliyor…').hasAttribute('disabled')).toBe(true);
    expect(byText('Vazgeç').hasAttribute('disabled')).toBe(true);
    await act(async () => whiteboard.finishExport());
    await settle();
    expect(onSave).toHaveBeenCalledWith(picture);

    whiteboard.picture = null;
    whiteboard.holdExport = false;
    await click(byText('Kaydet'));
    expect(onSave).toHaveBeenLastCalledWith(null);
  });

  it.each([
    { what: 'saving', fail: () => onSave.mockRejectedValueOnce(new Error('Sayfa kapandığı için çizim kaydedilemedi.')), text: 'Sayfa kapandığı için çizim kaydedilemedi.' },
    { what: 'exporting', fail: () => (whiteboard.exportFailure = new TypeError('canvas')), text: 'Beklenmeyen bir hata oldu.' },
  ])('shows a failure of $what and takes the buttons back', async ({ fail, text }) => {
    whiteboard.picture = { blob: new Blob(['png']), width: 10 };
    await show();
    fail();
    await click(byText('Kaydet'));
    await settle();
    expect(onError).toHaveBeenCalledWith(text);
    expect(byText('Kaydet').hasAttribute('disabled')).toBe(false);
    expect(byText('Vazgeç').hasAttribute('disabled')).toBe(false);
    expect(onClose).not.toHaveBeenCalled();
  });
});
