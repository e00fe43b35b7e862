// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import type * as Y from 'yjs';
import { docOf, pageDocOf, paragraph } from '../../editor/testing/pageEditorHarness';
import type { AppStore } from '../../state/AppStore';
import { LocalPageSource, type OpenPage } from '../../state/LocalPageSource';
import { buildEditorAhead } from './editorAhead';
import { keptPageEditors } from './keptPageEditors';

/** A page whose load ends when the test says, over `doc`. */
function loadingPage(doc: Y.Doc) {
  let settle!: (ok: boolean) => void;
  const page: { -readonly [K in keyof OpenPage]: OpenPage[K] } = {
    doc,
    state: 'loading',
    isLoaded: false,
    blockedReason: null,
    loaded: new Promise<void>((resolve, reject) => {
      settle = (ok) => {
        page.isLoaded = ok;
        page.state = ok ? 'saved' : 'error';
        if (ok) resolve();
        else reject(new Error('okunamadı'));
      };
    }),
    subscribe: () => () => undefined,
    release: () => undefined,
  };
  page.loaded.catch(() => undefined);
  const source = new LocalPageSource(doc.guid, page);
  /** Ends the load, well or not, and lets the source tell its listeners. */
  const finish = async (ok: boolean) => {
    settle(ok);
    await new Promise((resolve) => setTimeout(resolve, 0));
  };
  return { source, settle: finish };
}

/** The store as far as building ahead reads it: which page is open. */
function storeShowing(activePageId: string | null): AppStore {
  return { getState: () => ({ activePageId }) } as unknown as AppStore;
}

const sources: LocalPageSource[] = [];
afterEach(() => {
  vi.restoreAllMocks();
  for (const source of sources.splice(0)) {
    keptPageEditors.take(source)?.destroy();
    source.destroy();
  }
});

function page(text: string) {
  const loading = loadingPage(pageDocOf(docOf(paragraph(text))));
  sources.push(loading.source);
  return loading;
}

describe('building a page editor ahead of the click', () => {
  it('builds each loaded page its own editor, kept detached for its view to take', async () => {
    const first = page('birinci sayfa');
    const second = page('ikinci sayfa');
    buildEditorAhead(storeShowing(null), first.source);
    buildEditorAhead(storeShowing(null), second.source);
    await first.settle(true);
    await second.settle(true);

    const firstEditor = keptPageEditors.take(first.source);
    const secondEditor = keptPageEditors.take(second.source);
    expect(firstEditor?.view.dom.isConnected).toBe(false);
    expect(firstEditor?.getText()).toBe('birinci sayfa');
    expect(secondEditor?.getText()).toBe('ikinci sayfa');
    // An edit in one page reaches its own document only.
    firstEditor!.commands.insertContentAt(1, 'yeni ');
    expect(first.source.doc.getXmlFragment('default').toString()).toContain('yeni birinci sayfa');
    expect(secondEditor!.getText()).toBe('ikinci sayfa');
    expect(second.source.doc.getXmlFragment('default').toString()).not.toContain('yeni');
    firstEditor!.destroy();
    secondEditor!.destroy();
  });

  it('leaves the editor to the view of a page opened before its load ended, and builds none for a failed load', async () => {
    const keep = vi.spyOn(keptPageEditors, 'keep');
    const opened = page('açık');
    buildEditorAhead(storeShowing(opened.source.pageId), opened.source);
    await opened.settle(true);
    expect(keptPageEditors.take(opened.source)).toBeNull();

    const failed = page('okunmayan');
    buildEditorAhead(storeShowing(null), failed.source);
    await failed.settle(false);
    expect(keptPageEditors.take(failed.source)).toBeNull();
    expect(keep).not.toHaveBeenCalled();
  });

  it('lets the editor go with the source of a page never opened', async () => {
    const keep = vi.spyOn(keptPageEditors, 'keep');
    const pressed = page('bırakılan');
    buildEditorAhead(storeShowing(null), pressed.source);
    await pressed.settle(true);
    const built = keep.mock.calls[0][1];
    expect(built.isDestroyed).toBe(false);
    pressed.source.destroy();
    expect(built.isDestroyed).toBe(true);
    expect(keptPageEditors.take(pressed.source)).toBeNull();
  });
});
