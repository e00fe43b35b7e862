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
import './FindBar.css';

// The last query typed in any find bar since the program started.
let lastQuery = '';

const textOf = (sticky: StickyEntry) => (typeof sticky.text === 'string' ? sticky.text : '');

/**
 * Find and replace in the open page and its sticky notes. Opened again (Ctrl+F, Ctrl+H, the menu)
 * it shows the replace row when asked, takes the selection as its query when there is one, and
 * focuses its field with the text selected. Closing clears the search and returns to the editor.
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

  const search = (text: string, literal: boolean) => {
    setQuery(text);
    setExact(literal);
    lastQuery = text;
    setFindQuery(editor, text, literal);
  };

  // Each opening request: replace row when asked, a fresh seed from the selection, focus.
  useEffect(() => {
    if (find.withReplace) setShowReplace(true);
    const seed = findSelectionSeed(editor);
    const text = seed || query;
    if (seed || findStateOf(editor.state).query !== text) search(text, exact);
    field.current?.focus();
    field.current?.select();
  }, [find.seq]);

  useEffect(() => () => clearFind(editor), [editor]);

  const status = findStatus(editor);
  const stickyHits = query === '' ? [] : stickies.filter((s) => hitsIn(textOf(s), query, exact).length > 0);
  const note = stickyNote(status.count, stickyHits.length);

  const close = () => {
    store.closeFind();
    editor.commands.focus();
  };
  const replaceAll = () => {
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
      replaceCurrentMatch(editor, replacement);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      close();
    }
  };

  return (
    <div className="find-bar">
      <div className="find-row">
        <button
          type="button"
          className="tool"
          aria-label={showReplace ? 'Değiştirmeyi gizle' : 'Değiştirmeyi göster'}
          aria-expanded={showReplace}
          title="Bul ve değiştir (Ctrl+H)"
          onClick={() => setShowReplace(!showReplace)}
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
          <button type="button" className="btn" disabled={status.count === 0} onClick={() => replaceCurrentMatch(editor, replacement)}>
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
