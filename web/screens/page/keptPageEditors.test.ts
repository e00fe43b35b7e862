// @vitest-environment jsdom
import type { Editor } from '@tiptap/core';
import { describe, expect, it } from 'vitest';
import * as Y from 'yjs';
import { mountPageEditor } from '../../editor/testing/pageEditorHarness';
import { LocalPageSource, type OpenPage } from '../../state/LocalPageSource';
import { KeptPageEditors } from './keptPageEditors';

function source(): LocalPageSource {
  const page: OpenPage = {
    doc: new Y.Doc(),
    state: 'saved',
    isLoaded: true,
    blockedReason: null,
    loaded: Promise.resolve(),
    subscribe: () => () => undefined,
    release: () => undefined,
  };
  return new LocalPageSource('p', page);
}

async function mounted(): Promise<{ source: LocalPageSource; editor: Editor }> {
  const s = source();
  return { source: s, editor: await mountPageEditor(s.doc) };
}

describe('kept page editors', () => {
  it('gives a kept editor back once, detached from the document, with its content', async () => {
    const kept = new KeptPageEditors(2);
    const { source: page, editor } = await mounted();
    editor.commands.insertContent('metin');
    kept.keep(page, editor);
    expect(editor.view.dom.isConnected).toBe(false);
    expect(kept.take(page)).toBe(editor);
    expect(kept.take(page)).toBeNull();
    expect(editor.isDestroyed).toBe(false);
    expect(editor.getText()).toBe('metin');
    editor.destroy();
  });

  it('destroys the editor left longest ago when too many are kept', async () => {
    const kept = new KeptPageEditors(2);
    const pages = [await mounted(), await mounted(), await mounted()];
    for (const { source: page, editor } of pages) kept.keep(page, editor);
    expect(pages.map(({ editor }) => editor.isDestroyed)).toEqual([true, false, false]);
    expect(kept.take(pages[0].source)).toBeNull();
    expect(kept.take(pages[2].source)).toBe(pages[2].editor);
    pages[2].editor.destroy();
  });

  it('destroys an editor as soon as its page’s source is destroyed, also one kept after that', async () => {
    const kept = new KeptPageEditors(3);
    const first = await mounted();
    kept.keep(first.source, first.editor);
    first.source.destroy();
    expect(first.editor.isDestroyed).toBe(true);
    expect(kept.take(first.source)).toBeNull();

    const late = await mounted();
    late.source.destroy();
    kept.keep(late.source, late.editor);
    expect(late.editor.isDestroyed).toBe(true);
    expect(kept.take(late.source)).toBeNull();
  });

  it('an editor taken back no longer follows its source', async () => {
    const kept = new KeptPageEditors(3);
    const { source: page, editor } = await mounted();
    kept.keep(page, editor);
    kept.take(page);
    page.destroy();
    expect(editor.isDestroyed).toBe(false);
    editor.destroy();
  });
});
