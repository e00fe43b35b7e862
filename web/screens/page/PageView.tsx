import { useCallback, useEffect, useRef, useState } from 'react';
import { StickyLayer, type StickyLayerHandle } from '../../sticky/StickyLayer';
import type { CanvasGeometry } from '../../sticky/stickyPlacement';
import type { AppStore } from '../../state/AppStore';
import type { PageRow } from '../../state/types';
import { useAppSelector } from '../../state/useAppState';
import { displayTitle } from '../displayTitle';
import { installEditorStyle } from './editorStyle';
import { FindBar } from './FindBar';
import { foundStickies, NONE_FOUND } from './stickyFind';
import { textLineBoxes } from './textLineBoxes';
import { PageHead } from './PageHead';
import { downloadMarkdown, printInLightTheme } from './pageExport';
import { Toolbar } from './Toolbar';
import { cannotOpen, usePageSource } from './usePageSource';
import { usePageEditor } from './usePageEditor';
import { usePageStatus } from './usePageStatus';
import './PageView.css';

installEditorStyle();

/**
 * The open page: toolbar, find bar, and the canvas with the page head and the editor. Lives as
 * long as the open page stays the same (the caller keys it by page id).
 */
export function PageView({ store, page, userId }: { store: AppStore; page: PageRow; userId: string }) {
  const { source, snapshot } = usePageSource(store, userId, page.id);
  const [host, setHost] = useState<HTMLDivElement | null>(null);
  const [localEdit, setLocalEdit] = useState<number | null>(null);
  // The head shows the edit time to the minute: a keystroke within the same minute changes nothing there.
  const onLocalEdit = useCallback(() => setLocalEdit(Math.floor(Date.now() / 60_000) * 60_000), []);
  const readOnlyReason = snapshot.ready ? snapshot.readOnlyReason : null;
  const { editor, version } = usePageEditor(store, source, snapshot.ready, host, onLocalEdit, readOnlyReason !== null);
  const find = useAppSelector(store, (s) => s.find);
  const lineNumbers = useAppSelector(store, (s) => s.lineNumbers);
  const pendingFocus = useAppSelector(store, (s) => s.pendingFocus);
  const titleRef = useRef<HTMLInputElement>(null);
  const canvasRef = useRef<HTMLDivElement>(null);
  const columnRef = useRef<HTMLDivElement>(null);
  const failed = cannotOpen(source, snapshot);

  usePageStatus(store, source);

  // Where a new page wants the caret, once it can take it.
  useEffect(() => {
    if (!editor || pendingFocus?.pageId !== page.id) return;
    store.clearPendingFocus();
    if (pendingFocus.target === 'title') {
      titleRef.current?.focus();
      titleRef.current?.select();
    } else {
      editor.commands.focus('end');
    }
  }, [editor, pendingFocus, page.id, store]);

  const noteCount = snapshot.stickies.filter((s) => s.kind === 'note').length;
  useEffect(() => {
    if (snapshot.ready) store.setStickyCount(page.id, noteCount);
  }, [snapshot.ready, noteCount, page.id, store]);

  const stickyLayer = useRef<StickyLayerHandle>(null);
  const canvasGeometry = useCallback((): CanvasGeometry => {
    const canvas = canvasRef.current;
    const column = columnRef.current;
    return {
      columnLeft: column?.offsetLeft ?? 0,
      columnWidth: column?.offsetWidth ?? 0,
      innerWidth: canvas?.clientWidth ?? 0,
      scrollTop: canvas?.scrollTop ?? 0,
      visibleHeight: canvas?.clientHeight ?? 0,
      text: canvas ? textLineBoxes(canvas, column?.querySelector('.page-head') ?? null, column?.querySelector('.editor-host .tiptap') ?? null) : undefined,
    };
  }, []);
  // A note turned into page text ends up as paragraphs after the last block, with the caret there.
  const paragraphAppender = useCallback(
    () =>
      editor && {
        appendParagraphs(lines: string[]) {
          const paragraphs = lines.map((text) => ({ type: 'paragraph', content: [{ type: 'text', text }] }));
          editor.chain().insertContentAt(editor.state.doc.content.size, paragraphs).focus('end').run();
        },
      },
    [editor],
  );
  const toast = useCallback((text: string) => store.toast(text), [store]);

  const actions = {
    addSticky(kind: 'note' | 'text') {
      stickyLayer.current?.add(kind);
    },
    downloadMarkdown() {
      if (editor) void downloadMarkdown(store, editor, displayTitle(page.title), snapshot.stickies);
    },
    print() {
      printInLightTheme();
    },
  };

  return (
    <section className="page-view">
      <Toolbar store={store} pageId={page.id} editor={readOnlyReason === null ? editor : null} version={version} actions={actions} />
      {find && editor && source && snapshot.ready && (
        <FindBar store={store} editor={editor} source={source} stickies={snapshot.stickies} find={find} version={version} />
      )}
      <div ref={canvasRef} className={lineNumbers ? 'page-canvas numbered' : 'page-canvas'}>
        <div ref={columnRef} className="doc-column">
          <PageHead ref={titleRef} store={store} page={page} editor={editor} localEdit={localEdit} />
          {failed ? (
            <div className="page-failed" role="alert">
              Bu sayfa açılamıyor
            </div>
          ) : !snapshot.ready ? (
            <div className="page-loading" role="status">
              Sayfa yükleniyor…
            </div>
          ) : readOnlyReason !== null ? (
            <div className="page-read-only" role="status">
              {readOnlyReason}
            </div>
          ) : null}
          <div ref={setHost} className="editor-host" hidden={!snapshot.ready || failed} />
        </div>
        {source && !failed && (
          <StickyLayer
            ref={stickyLayer}
            source={source}
            canvas={canvasGeometry}
            editor={paragraphAppender}
            toast={toast}
            found={find && editor ? foundStickies(editor, snapshot.stickies) : NONE_FOUND}
          />
        )}
      </div>
    </section>
  );
}
