// @vitest-environment jsdom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as Y from 'yjs';
import { LocalPageSource, type OpenPage } from '../state/LocalPageSource';
import { convertStickyToText } from './convertSticky';
import { StickyLayer, type StickyLayerHandle } from './StickyLayer';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function loadedSource(blockedReason: string | null = null): LocalPageSource {
  const page: OpenPage = {
    doc: new Y.Doc(),
    state: blockedReason === null ? 'saved' : 'error',
    isLoaded: true,
    blockedReason,
    loaded: Promise.resolve(),
    subscribe: () => () => undefined,
    release: () => undefined,
  };
  return new LocalPageSource('p', page);
}

const canvas = () => ({ columnLeft: 100, columnWidth: 700, innerWidth: 1200, scrollTop: 0, visibleHeight: 800 });

describe('StickyLayer', () => {
  let host: HTMLDivElement;
  beforeEach(() => {
    host = document.createElement('div');
    document.body.append(host);
  });
  afterEach(() => host.remove());

  function render(source: LocalPageSource, toast = vi.fn(), appended: string[][] = []) {
    const ref = { current: null as StickyLayerHandle | null };
    const root = createRoot(host);
    act(() =>
      root.render(
        <StickyLayer
          ref={(h) => void (ref.current = h)}
          source={source}
          canvas={canvas}
          editor={() => ({ appendParagraphs: (lines) => void appended.push(lines) })}
          toast={toast}
        />,
      ),
    );
    return { ref, root, toast, appended };
  }

  it('adds notes where the placement puts them and focuses the new one', () => {
    const source = loadedSource();
    const { ref } = render(source);
    act(() => ref.current!.add('note'));
    act(() => ref.current!.add('text'));
    const stickies = source.getSnapshot().stickies;
    expect(stickies.map((s) => [s.kind, s.x, s.y, s.w, s.h, s.color, s.text])).toEqual(
      expect.arrayContaining([
        ['note', 828, 26, 208, 150, 'yellow', ''],
        ['text', 828, 198, 224, 110, 'yellow', ''],
      ]),
    );
    const fields = host.querySelectorAll('textarea');
    expect(fields).toHaveLength(2);
    expect(document.activeElement?.getAttribute('aria-label')).toBe('Metin kutusu metni');
    expect(host.querySelector('[aria-label="Post-it: taşımak için sürükle ya da ok tuşlarını kullan"]')).not.toBeNull();
  });

  it('moves a note with the arrow keys, never below 0, storing at once', () => {
    const source = loadedSource();
    const id = source.addSticky({ kind: 'note', text: '', x: 5, y: 30, w: 208, h: 150 });
    render(source);
    const head = host.querySelector<HTMLElement>('.sticky__head')!;
    act(() => head.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowLeft', bubbles: true })));
    act(() => head.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', shiftKey: true, bubbles: true })));
    expect(source.stickies.get(id)).toMatchObject({ x: 0, y: 70 });
  });

  it('pins, recolours and deletes through the head buttons', () => {
    const source = loadedSource();
    const id = source.addSticky({ kind: 'note', text: 'x', x: 0, y: 0, w: 208, h: 150 });
    render(source);
    const click = (label: string) =>
      act(() => host.querySelector<HTMLButtonElement>(`button[aria-label="${label}"]`)!.click());
    click('Sabitle');
    expect(source.stickies.get(id)).toMatchObject({ pinned: true });
    expect(host.textContent).toContain('Sabitli');
    click('Rengi değiştir');
    click('Mavi');
    expect(source.stickies.get(id)).toMatchObject({ color: 'blue' });
    expect(host.querySelector('button[aria-label="Mavi"]')).toBeNull();
    click('Post-it sil');
    expect(source.stickies.size).toBe(0);
  });

  it('on a read-only page shows the notes without buttons, a field that takes text or a way to move them', () => {
    const source = loadedSource('Bu sayfa kilitli bir bölümde; önce bölümün kilidini aç.');
    source.stickies.set('s1', { kind: 'note', text: 'okunur', x: 10, y: 10, w: 208, h: 150 });
    render(source);
    expect(host.querySelectorAll('.sticky')).toHaveLength(1);
    expect(host.querySelectorAll('button')).toHaveLength(0);
    expect(host.querySelector('textarea')!.readOnly).toBe(true);
    const head = host.querySelector<HTMLElement>('.sticky__head')!;
    act(() => void head.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true })));
    expect(source.stickies.get('s1')).toMatchObject({ x: 10, y: 10, text: 'okunur' });
  });

  it('converts a note into paragraphs, and a blank box into nothing', () => {
    const source = loadedSource();
    source.addSticky({ kind: 'note', text: 'bir\n\n  \niki', x: 0, y: 0, w: 208, h: 150 });
    const { toast, appended } = render(source);
    act(() => host.querySelector<HTMLButtonElement>('button[aria-label="Sayfa metnine çevir"]')!.click());
    expect(appended).toEqual([['bir', 'iki']]);
    expect(toast).toHaveBeenLastCalledWith('Metin sayfanın sonuna eklendi.');
    expect(source.stickies.size).toBe(0);

    const removed = vi.fn();
    expect(convertStickyToText(' \n\t\n', { appendParagraphs: () => { throw new Error('nothing to add'); } }, removed)).toBe(
      'Boş kutu kaldırıldı.',
    );
    expect(removed).toHaveBeenCalled();
  });

  it('keeps what is being typed when the note changes elsewhere, and stores it on leaving', () => {
    const source = loadedSource();
    const id = source.addSticky({ kind: 'note', text: 'eski', x: 0, y: 0, w: 208, h: 150 });
    render(source);
    const field = host.querySelector('textarea')!;
    act(() => field.focus());
    act(() => source.patchSticky(id, { text: 'uzaktan' }));
    expect(field.value).toBe('eski');
    act(() => field.blur());
    expect(source.stickies.get(id)).toMatchObject({ text: 'eski' });
    act(() => source.patchSticky(id, { text: 'sonra' }));
    expect(field.value).toBe('sonra');
  });
});
