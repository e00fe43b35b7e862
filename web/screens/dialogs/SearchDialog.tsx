import { useEffect, useId, useRef, useState, type KeyboardEvent } from 'react';
import type { AppStore } from '../../state/AppStore';
import { sectionLabel } from '../../state/treeHelpers';
import type { PageRow, SectionRow } from '../../state/types';
import { useAppSelector } from '../../state/useAppState';
import { api } from '../../storage/ApiClient';
import { DialogFrame } from '../dialog/DialogFrame';
import { displayTitle } from '../displayTitle';
import type { FeatureDialogProps } from './registry';
import { SectionDot } from './SectionDot';
import './dialogs.css';
import './SearchDialog.css';

/** Quiet time after the last change before the search is asked. */
export const SEARCH_WAIT_MS = 180;
/** Shortest trimmed text that is searched; below it the recently edited pages are listed. */
export const SEARCH_MINIMUM = 2;
/** How many recently edited pages are listed. */
export const RECENT_COUNT = 8;
/** While the notes are still being indexed, the same text is asked again this often. */
export const REASK_MS = 600;

const LABEL = 'Sayfa, not ya da post-it ara';
const WHERE: Record<string, string> = { title: 'başlıkta', text: 'metinde', sticky: "post-it'te" };

/** One search answer row. */
interface SearchResult {
  id: string;
  sectionId: string;
  title: string;
  where: string;
  before: string;
  match: string;
  after: string;
}

/** An answer to a text: its results, and how many of all pages were searched so far. */
interface Answer {
  query: string;
  results: SearchResult[];
  indexed: number;
  total: number;
}

const COUNT = new Intl.NumberFormat('tr-TR');

/** What a list row shows: a recent page carries only id, section and title. */
type Entry = Pick<SearchResult, 'id' | 'sectionId' | 'title'> & Partial<SearchResult>;

const editedAt = (page: PageRow) => page.contentUpdatedAt ?? page.updatedAt;

/** The pages edited last, newest first. */
export function recentlyEdited(pages: PageRow[], count = RECENT_COUNT): PageRow[] {
  return [...pages].sort((a, b) => (editedAt(a) < editedAt(b) ? 1 : editedAt(a) > editedAt(b) ? -1 : 0)).slice(0, count);
}

/**
 * Searches every page, note and sticky note as the user types: the request goes out 180 ms after
 * the last change, and an answer to an older text is dropped. Short texts list the pages edited
 * last instead. Arrows move the highlight, Enter or a click opens the page. While the notes are
 * still being indexed, the answer says how far that has come and the text is asked again until
 * every page was searched, the results growing meanwhile.
 */
export function SearchDialog({ store }: FeatureDialogProps) {
  const pages = useAppSelector(store, (s) => s.pages);
  const sections = useAppSelector(store, (s) => s.sections);
  const [text, setText] = useState('');
  const [answer, setAnswer] = useState<Answer | null>(null);
  const [active, setActive] = useState(0);
  /** The highlighted result's page, which an answer to the same text asked again keeps highlighted. */
  const activeId = useRef<string | null>(null);
  const latest = useRef(0);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const scrollToActive = useRef(false);
  const listRef = useRef<HTMLUListElement>(null);
  const listId = useId();

  useEffect(
    () => () => {
      clearTimeout(timer.current);
      latest.current = -1;
    },
    [],
  );

  const query = text.trim();
  const searching = query.length >= SEARCH_MINIMUM;
  const entries: Entry[] | null = searching ? (answer?.results ?? null) : recentlyEdited(pages);
  activeId.current = entries?.[active]?.id ?? null;
  const indexing = searching && answer !== null && answer.indexed < answer.total;

  /** Asks for `wanted` as the text of change `seq`; `again` when it asks once more while the notes are indexed. */
  const ask = async (seq: number, wanted: string, again: boolean) => {
    let found: Answer = { query: wanted, results: [], indexed: 0, total: 0 };
    try {
      const answered = await api.get(`/api/search?q=${encodeURIComponent(wanted)}`);
      found = { query: wanted, results: answered.results ?? [], indexed: answered.indexed ?? 0, total: answered.total ?? 0 };
    } catch {
      // A failed search reads as finding nothing.
    }
    if (seq !== latest.current) return;
    const kept = again ? found.results.findIndex((result) => result.id === activeId.current) : -1;
    setAnswer(found);
    setActive(Math.max(kept, 0));
    if (found.indexed < found.total) timer.current = setTimeout(() => void ask(seq, wanted, true), REASK_MS);
  };

  const change = (value: string) => {
    setText(value);
    clearTimeout(timer.current);
    const seq = ++latest.current;
    setAnswer(null);
    setActive(0);
    const wanted = value.trim();
    if (wanted.length < SEARCH_MINIMUM) return;
    timer.current = setTimeout(() => void ask(seq, wanted, false), SEARCH_WAIT_MS);
  };

  const choose = (pageId: string) => {
    store.closeDialog();
    store.openPage(pageId);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    const count = entries?.length ?? 0;
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      if (count === 0) return;
      scrollToActive.current = true;
      setActive((at) => (event.key === 'ArrowDown' ? (at + 1) % count : (at - 1 + count) % count));
    } else if (event.key === 'Enter') {
      event.preventDefault();
      const entry = entries?.[active];
      if (entry) choose(entry.id);
    }
  };

  useEffect(() => {
    if (!scrollToActive.current) return;
    scrollToActive.current = false;
    const row = listRef.current?.children[active] as HTMLElement | undefined;
    row?.scrollIntoView?.({ block: 'nearest' });
  }, [active]);

  const optionId = (index: number) => `${listId}-${index}`;
  const hasList = entries !== null && entries.length > 0;

  return (
    <DialogFrame title="Ara" hideHeading maxWidth={600} onClose={() => store.closeDialog()}>
      <div className="search-field-row">
        <input
          className="field search-field"
          type="text"
          role="combobox"
          aria-label={LABEL}
          placeholder={LABEL}
          aria-expanded={hasList}
          aria-controls={listId}
          aria-activedescendant={hasList ? optionId(active) : undefined}
          autoComplete="off"
          spellCheck={false}
          value={text}
          onChange={(event) => change(event.target.value)}
          onKeyDown={onKeyDown}
        />
        <kbd className="search-hint">Esc</kbd>
      </div>
      {!searching && <h3 className="search-heading">Son düzenlenenler</h3>}
      {searching && entries === null && (
        <p className="dialog-note" role="status">
          Aranıyor…
        </p>
      )}
      {indexing && (
        <p className="dialog-note" role="status">
          Sayfalar taranıyor: {COUNT.format(answer.indexed)} / {COUNT.format(answer.total)}
        </p>
      )}
      {searching && answer && !indexing && answer.results.length === 0 && (
        <p className="dialog-note" role="status">
          "{answer.query}" için sonuç bulunamadı.
        </p>
      )}
      <ul ref={listRef} id={listId} role="listbox" aria-label={LABEL} className="search-results">
        {entries?.map((entry, index) => (
          <SearchRow
            key={entry.id}
            id={optionId(index)}
            entry={entry}
            sections={sections}
            selected={index === active}
            onHover={() => setActive(index)}
            onChoose={() => choose(entry.id)}
          />
        ))}
      </ul>
    </DialogFrame>
  );
}

function SearchRow(props: { id: string; entry: Entry; sections: SectionRow[]; selected: boolean; onHover: () => void; onChoose: () => void }) {
  const { entry, selected } = props;
  const section = sectionLabel(props.sections, entry.sectionId);
  const where = entry.where ? WHERE[entry.where] : undefined;
  const snippet = Boolean(entry.before || entry.match || entry.after);
  return (
    <li
      id={props.id}
      role="option"
      aria-selected={selected}
      className={selected ? 'search-result is-active' : 'search-result'}
      onMouseMove={selected ? undefined : props.onHover}
      onClick={props.onChoose}
    >
      <div className="search-result-head">
        <SectionDot color={section.color} />
        <span className="search-result-title">{displayTitle(entry.title)}</span>
        <span className="search-result-where">
          {section.label}
          {where && ` · ${where}`}
        </span>
      </div>
      {snippet && (
        <div className="search-result-snippet">
          {entry.before}
          {entry.match && <mark>{entry.match}</mark>}
          {entry.after}
        </div>
      )}
    </li>
  );
}
