import type { Editor } from '@tiptap/core';
import { findStateOf, foldForFind } from '../../editor';
import type { StickyEntry } from '../../state/PageSource';

/** Start offsets of the non-overlapping hits of `query` in `text` (folded unless `exact`). */
export function hitsIn(text: string, query: string, exact: boolean): number[] {
  if (query === '') return [];
  const haystack = exact ? text : foldForFind(text);
  const needle = exact ? query : foldForFind(query);
  const hits: number[] = [];
  for (let at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + needle.length)) hits.push(at);
  return hits;
}

/** `text` with every hit of `query` replaced by `replacement`, from the last hit to the first; and how many. */
export function replaceHits(text: string, query: string, exact: boolean, replacement: string): { text: string; count: number } {
  const hits = hitsIn(text, query, exact);
  let out = text;
  for (let i = hits.length - 1; i >= 0; i--) out = out.slice(0, hits[i]) + replacement + out.slice(hits[i] + query.length);
  return { text: out, count: hits.length };
}

/** The find bar's count text. */
export function findCountText(query: string, pageCount: number, index: number, capped: boolean, stickyCount: number): string {
  if (query === '') return '';
  if (pageCount === 0) return stickyCount === 0 ? 'Yok' : 'Metinde yok';
  return `${index + 1} / ${pageCount}${capped ? '+' : ''}`;
}

/** The note about sticky notes that contain the query, or null when none does. */
export function stickyNote(pageCount: number, stickyCount: number): string | null {
  if (stickyCount === 0) return null;
  const text = `${stickyCount} kutuda geçiyor (çerçeveyle işaretlendi).`;
  return pageCount > 0 ? `Ayrıca ${text}` : text;
}

/** No note framed. */
export const NONE_FOUND: ReadonlySet<string> = new Set();

/** The ids of the notes whose text holds the editor's running search, which the find bar says it frames. */
export function foundStickies(editor: Editor, stickies: readonly StickyEntry[]): ReadonlySet<string> {
  const { query, exact } = findStateOf(editor.state);
  if (query === '') return NONE_FOUND;
  return new Set(stickies.filter((s) => typeof s.text === 'string' && hitsIn(s.text, query, exact).length > 0).map((s) => s.id));
}
