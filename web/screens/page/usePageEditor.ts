import type { Editor } from '@tiptap/core';
import { useEffect, useRef, useState } from 'react';
import type { AppStore } from '../../state/AppStore';
import type { PageSource } from '../../state/PageSource';
import { markOpening, OPENING_MARKS } from '../../storage/openingMarks';
import { currentEditor, isRemoteChange, wordCount } from '../../editor';
import { layOutBlocksWhenIdle } from './blockLayout';
import { keptPageEditors } from './keptPageEditors';
import { makePageEditor } from './makePageEditor';
import { shownStateTracker } from './shownStateTracker';

/**
 * The page's editor, made once the source has loaded and mounted into `host`; when the view goes,
 * the editor is kept for a while (see {@link keptPageEditors}) and a later view of the same page
 * mounts it again instead of making a new one, as it mounts one built while the page was being
 * pressed (see `buildEditorAhead`); once drawn, its text is laid out whole at the
 * next idle moment (see {@link layOutBlocksWhenIdle}). It is registered as the current editor, reports
 * its word count to the store after every change, and calls `onLocalEdit` for every change the
 * user made here (not for merged ones). `version` grows with every transaction that changes what
 * the toolbar or the find bar shows (format at the selection, find state), so that they follow
 * it. While `readOnly` it takes no edits.
 */
export function usePageEditor(
  store: AppStore,
  source: PageSource | null,
  ready: boolean,
  host: HTMLElement | null,
  onLocalEdit: () => void,
  readOnly = false,
) {
  const [editor, setEditor] = useState<Editor | null>(null);
  const [version, setVersion] = useState(0);
  const localEdit = useRef(onLocalEdit);
  localEdit.current = onLocalEdit;

  useEffect(() => {
    if (!source || !ready || !host) return;
    const kept = keptPageEditors.take(source);
    const made = kept ?? makePageEditor(store, source);
    host.append(made.view.dom);
    if (!kept) markOpening(OPENING_MARKS.built);
    const stopLayout = layOutBlocksWhenIdle(host, made.view.dom);
    const unregister = currentEditor.register(made);
    const shownChanged = shownStateTracker(made);
    const onTransaction = ({ transaction }: { transaction: Parameters<typeof isRemoteChange>[0] }) => {
      if (shownChanged()) setVersion((v) => v + 1);
      if (!transaction.docChanged) return;
      store.setStatus({ words: wordCount(made.state.doc) });
      if (!isRemoteChange(transaction)) localEdit.current();
    };
    made.on('transaction', onTransaction);
    store.setStatus({ words: wordCount(made.state.doc) });
    setEditor(made);
    return () => {
      made.off('transaction', onTransaction);
      stopLayout();
      unregister();
      keptPageEditors.keep(source, made);
      setEditor(null);
    };
  }, [store, source, ready, host]);

  useEffect(() => {
    if (editor && editor.isEditable === readOnly) editor.setEditable(!readOnly);
  }, [editor, readOnly]);

  return { editor, version };
}
