import type { Editor } from '@tiptap/core';
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import type { AppStore } from '../../state/AppStore';
import type { PageSource, StickyEntry } from '../../state/PageSource';
import {
  clearFind,
  findSelectionSeed,
  findStateOf,
  findStatus,
  replaceAllMatches,
  replaceCurrentMatch,
  setFindQuery,
  stepFind,
} from '../../editor';
import { findCountText, hitsIn, replaceHits, stickyNote } from './stickyFind';
import { caretAfterFind, isFindHit } from './findSelection';
import './FindBar.css';

// The last query typed in any find bar since the program started.
let lastQuery = '';

const textOf = (sticky: StickyEntry) => (typeof sticky.text === 'string' ? sticky.text : '');

/**
 * Find and replace in the open page and its sticky notes. Opened again (Ctrl+F, Ctrl+H, the menu)
 * it shows the replace row when asked and focuses its field with the text selected; it takes the
 * selection as its query only when the user selected text in the page (never a hit the bar itself
 * selected, and never while the user is typing in the bar). Closing clears the search and returns
 * to the editor with the caret after the current hit and nothing selected.
 */
export function FindBar({
  store,
  editor,
  source,
  stickies,
  find,
}: {
  store: AppStore;
  editor: Editor;
  source: PageSource;
  stickies: StickyEntry[];
  find: { withReplace: boolean; seq: number };
  /** Changes with every editor transaction, so the count is read again. */
  version: number;
}) {
  const [query, setQuery] = useState(() => findSelectionSeed(editor) || lastQuery);
  const [exact, setExact] = useState(false);
  const [replacement, setReplacement] = useState('');
  const [showReplace, setShowReplace] = useState(find.withReplace);
  const field = useRef<HTMLInputElement>(null);
  const replaceField = useRef<HTMLInputElement>(null);
  const bar = useRef<HTMLDivElement>(null);

  const search = (text: string, literal: boolean) => {
    setQuery(text);
    setExact(literal);
    lastQuery = text;
    setFindQuery(editor, text, literal);
  };

  const focusField = () => {
    field.current?.focus();
    field.current?.select();
  };

  // Each opening request: replace row when asked, a fresh seed from the user's selection, focus.
  useEffect(() => {
    if (find.withReplace) setShowReplace(true);
    // The selection is the last hit stepped to while the bar was in use: what the field shows
    // is the query, not that hit's old text.
    const inBar = bar.current?.contains(document.activeElement) ?? false;
    const seed = inBar || isFindHit(editor) ? '' : findSelectionSeed(editor);
    const text = seed || query;
    if (seed || findStateOf(editor.state).query !== text || findStateOf(editor.state).exact !== exact) search(text, exact);
    focusField();
    // A command that focused the editor on its way here does so one frame later.
    const frame = requestAnimationFrame(focusField);
    return () => cancelAnimationFrame(frame);
  }, [find.seq]);

  useEffect(() => () => clearFind(editor), [editor]);

  const status = findStatus(editor);
  const stickyHits = query === '' ? [] : stickies.filter((s) => hitsIn(textOf(s), query, exact).length > 0);
  const note = stickyNote(status.count, stickyHits.length);

  const close = () => {
    caretAfterFind(editor);
    store.closeFind();
    editor.commands.focus();
  };
  // The page's search follows the field; should they ever differ, replacing would act on hits the
  // user does not see.
  const inStep = () => {
    const state = findStateOf(editor.state);
    if (state.query !== query || state.exact !== exact) setFindQuery(editor, query, exact);
  };
  const replaceOne = () => {
    inStep();
    replaceCurrentMatch(editor, replacement);
  };
  const replaceAll = () => {
    inStep();
    let total = replaceAllMatches(editor, replacement);
    for (const sticky of stickyHits) {
      const result = replaceHits(textOf(sticky), query, exact, replacement);
      if (result.count > 0) {
        source.patchSticky(sticky.id, { text: result.text });
        total += result.count;
      }
    }
    if (total > 0) store.toast(`${total} yer değiştirildi.`);
  };

  const onFindKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      stepFind(editor, event.shiftKey ? -1 : 1);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      close();
    } else if (event.key === 'Tab' && !event.shiftKey && showReplace) {
      event.preventDefault();
      replaceField.current?.focus();
    }
  };
  const onReplaceKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      replaceOne();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      close();
    }
  };

  return (
    <div className="find-bar" ref={bar}>
      <div className="find-row">
        <button
          type="button"
          className="tool"
          aria-label={showReplace ? 'Değiştirmeyi gizle' : 'Değiştirmeyi göster'}
          aria-expanded={showReplace}
          title="Bul ve değiştir (Ctrl+H)"
          onClick={() => {
            setShowReplace(!showReplace);
            field.current?.focus();
          }}
        >
          {showReplace ? '▾' : '▸'}
        </button>
        <input
          ref={field}
          className="field find-field"
          type="text"
          aria-label="Sayfada bul"
          placeholder="Sayfada bul"
          value={query}
          spellCheck={false}
          onChange={(event) => search(event.currentTarget.value, exact)}
          onKeyDown={onFindKey}
        />
        <span className="find-count" aria-live="polite">
          {findCountText(query, status.count, status.index, status.capped, stickyHits.length)}
        </span>
        <button
          type="button"
          className="tool find-case"
          aria-label="Büyük/küçük harf ve Türkçe harf ayrımı"
          title="Harfi harfine ara (büyük/küçük ve Türkçe harf ayrımı)"
          aria-pressed={exact}
          onClick={() => search(query, !exact)}
        >
          Aa
        </button>
        <button type="button" className="btn" title="Önceki (Shift+Enter)" disabled={status.count === 0} onClick={() => stepFind(editor, -1)}>
          Önceki
        </button>
        <button type="button" className="btn" title="Sonraki (Enter)" disabled={status.count === 0} onClick={() => stepFind(editor, 1)}>
          Sonraki
        </button>
        <button type="button" className="tool" aria-label="Aramayı kapat" title="Kapat (Esc)" onClick={close}>
          ×
        </button>
      </div>
      {showReplace && (
        <div className="find-row">
          <span className="find-indent" />
          <input
            ref={replaceField}
            className="field find-field"
            type="text"
            aria-label="Şununla değiştir"
            placeholder="Şununla değiştir"
            value={replacement}
            spellCheck={false}
            onChange={(event) => setReplacement(event.currentTarget.value)}
            onKeyDown={onReplaceKey}
          />
          <button type="button" className="btn" disabled={status.count === 0} onClick={replaceOne}>
            Değiştir
          </button>
          <button type="button" className="btn" disabled={status.count === 0 && stickyHits.length === 0} onClick={replaceAll}>
            Tümünü
          </button>
        </div>
      )}
      {note && <p className="find-note">{note}</p>}
    </div>
  );
}
