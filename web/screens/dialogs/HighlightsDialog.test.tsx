// @vitest-environment jsdom
import type { Editor, JSONContent } from '@tiptap/core';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { currentEditor } from '../../editor';
import { docOf, pageEditors, paragraph } from '../../editor/testing/pageEditorHarness';
import { FakeApi } from './testing/FakeApi';
import { SELECT_DELAY_MS } from './HighlightsDialog';
import { click, dialogText, showDialogs, testStore, unmountDialogs } from './testing/dialogTest';

const editors = pageEditors();
const marked = (text: string, color?: string): JSONContent => ({
  type: 'text',
  text,
  marks: [color === undefined ? { type: 'highlight' } : { type: 'highlight', attrs: { color } }],
});

let unregister: (() => void) | null = null;

async function openList(editor: Editor | null) {
  unregister = editor ? currentEditor.register(editor) : null;
  const store = testStore(new FakeApi());
  store.openDialog({ type: 'highlights' });
  await showDialogs(store);
  return store;
}

function listed(): [string, string | null][] {
  return [...document.querySelectorAll('[role="dialog"] li mark')].map((mark) => [mark.textContent!, mark.getAttribute('data-hl')]);
}

describe('HighlightsDialog', () => {
  afterEach(() => {
    unmountDialogs();
    unregister?.();
    unregister = null;
    vi.useRealTimers();
  });

  it('lists the open page’s highlights in order, each marked in its colour', async () => {
    const editor = await editors.open(
      docOf(paragraph('önce ', marked('sarı', 'yellow'), ' orta ', marked('yeşil', 'green')), paragraph(marked('eski cihazdan', 'mor'), marked('renksiz'))),
    );
    await openList(editor);
    expect(document.querySelector('h2')!.textContent).toBe('Fosforlu işaretlenenler');
    // A key this device does not know keeps its key (and is drawn like yellow by the page's style).
    expect(listed()).toEqual([
      ['sarı', 'yellow'],
      ['yeşil', 'green'],
      ['eski cihazdan', 'mor'],
      ['renksiz', 'yellow'],
    ]);
  });

  it.each([
    ['a page without highlights', () => editors.open(docOf(paragraph('düz metin')))],
    ['no open page', async () => null],
  ])('shows the empty text for %s', async (_case, editorOf) => {
    await openList(await editorOf());
    expect(listed()).toEqual([]);
    expect(dialogText()).toContain('Bu sayfada fosforlu kalemle işaretlenmiş yer yok.');
  });

  it('choosing an entry closes the list, then 30 ms later selects its range and scrolls to it', async () => {
    const editor = await editors.open(docOf(paragraph('baş'), paragraph('ara ', marked('bulunacak yer', 'pink'), ' son')));
    const store = await openList(editor);
    const scrolled: boolean[] = [];
    editor.on('transaction', ({ transaction }) => scrolled.push(transaction.scrolledIntoView));
    vi.useFakeTimers({ toFake: ['setTimeout'] });

    await click(document.querySelector<HTMLElement>('[role="dialog"] li button')!);
    expect(store.getState().dialog).toBeNull();
    vi.advanceTimersByTime(SELECT_DELAY_MS - 1);
    expect(editor.state.selection.empty).toBe(true);

    vi.advanceTimersByTime(1);
    const { from, to } = editor.state.selection;
    expect(editor.state.doc.textBetween(from, to)).toBe('bulunacak yer');
    expect(scrolled).toContain(true);
  });

  it('does nothing when the page was closed before the delay ran out', async () => {
    const editor = await editors.open(docOf(paragraph(marked('gidecek'))));
    await openList(editor);
    vi.useFakeTimers({ toFake: ['setTimeout'] });
    await click(document.querySelector<HTMLElement>('[role="dialog"] li button')!);
    // The page view goes as it does when another page opens: its editor is unregistered and destroyed.
    unregister?.();
    editor.destroy();
    expect(() => vi.advanceTimersByTime(SELECT_DELAY_MS)).not.toThrow();
  });
});
