import type { AppStore } from '../../state/AppStore';
import type { PageSource } from '../../state/PageSource';
import { keptPageEditors } from './keptPageEditors';
import { makePageEditor } from './makePageEditor';

/**
 * Builds the editor of a page loaded ahead of its being chosen (see {@link AppStore.preparePage})
 * as soon as the page has loaded, and keeps it detached among the kept editors, so that the view
 * the click then opens takes it instead of building one. Building the editor is most of opening a
 * long page; the pointer is usually held long enough to do it meanwhile. Nothing is built when the
 * load fails, or when the page is already open by then: its view builds its editor itself.
 */
export function buildEditorAhead(store: AppStore, source: PageSource | null): void {
  if (!source) return;
  const stop = source.subscribe(() => {
    const { ready, saveState } = source.getSnapshot();
    if (!ready && saveState !== 'error') return;
    stop();
    if (!ready) return;
    // Out of the load's own notification, which must reach every holder of the page whatever building does.
    queueMicrotask(() => {
      if (store.getState().activePageId === source.pageId) return;
      keptPageEditors.keep(source, makePageEditor(store, source));
    });
  });
}
