import type { Editor } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';
import type { EditorView } from '@tiptap/pm/view';
import { findMatches, FIND_LIMIT } from './findMatches';
import { findKey, findStateOf, type FindData } from './pageSearch';

/** Longest selection (in positions) that seeds the find field. */
const SEED_LIMIT = 80;

function dispatchFind(editor: Editor, data: FindData): void {
  editor.view.dispatch(editor.state.tr.setMeta(findKey, data));
}

/** Scrolls the view so that `position` sits in the middle of the visible area. */
function centre(view: EditorView, position: number): void {
  let node: Node | null;
  try {
    node = view.domAtPos(position).node;
  } catch {
    return;
  }
  const element = node instanceof Element ? node : node?.parentElement;
  // Not every DOM (tests, detached views) can scroll.
  if (element && typeof element.scrollIntoView === 'function') element.scrollIntoView({ block: 'center', inline: 'nearest' });
}

function centreCurrent(editor: Editor): void {
  const find = findStateOf(editor.state);
  if (find.index >= 0) centre(editor.view, find.matches[find.index].from);
}

/** Searches the page for `query` (literally when `exact`) and scrolls the current hit into the middle of the view. */
export function setFindQuery(editor: Editor, query: string, exact: boolean): void {
  dispatchFind(editor, { query, exact });
  centreCurrent(editor);
}

/** Ends the search, when one runs. */
export function clearFind(editor: Editor): void {
  if (findStateOf(editor.state).query !== '') dispatchFind(editor, { query: '' });
}

/** Moves to the next (1) or previous (−1) hit, cyclically, selects it and scrolls to it. */
export function stepFind(editor: Editor, direction: 1 | -1): void {
  const find = findStateOf(editor.state);
  const count = find.matches.length;
  if (count === 0) return;
  const index = (find.index + direction + count) % count;
  const match = find.matches[index];
  editor.view.dispatch(
    editor.state.tr.setMeta(findKey, { index } satisfies FindData).setSelection(TextSelection.create(editor.state.doc, match.from, match.to)),
  );
  centre(editor.view, match.from);
}

/**
 * Replaces the current hit by `text`; the next current hit is the first at or after the end of
 * the inserted text. False when there is no current hit.
 */
export function replaceCurrentMatch(editor: Editor, text: string): boolean {
  const find = findStateOf(editor.state);
  if (find.index < 0) return false;
  const match = find.matches[find.index];
  const tr = editor.state.tr.insertText(text, match.from, match.to);
  editor.view.dispatch(tr.setMeta(findKey, { after: match.from + text.length } satisfies FindData));
  centreCurrent(editor);
  return true;
}

/**
 * Replaces every hit of the running search by `text` in one transaction, from the last to the
 * first, and answers how many were replaced. Hits past the display cap are replaced too: "all"
 * must not leave occurrences behind that the user cannot see.
 */
export function replaceAllMatches(editor: Editor, text: string): number {
  const find = findStateOf(editor.state);
  if (find.query === '') return 0;
  const matches = find.matches.length < FIND_LIMIT ? find.matches : findMatches(editor.state.doc, find.query, find.exact, Infinity);
  if (matches.length === 0) return 0;
  const tr = editor.state.tr;
  for (let i = matches.length - 1; i >= 0; i--) tr.insertText(text, matches[i].from, matches[i].to);
  editor.view.dispatch(tr);
  return matches.length;
}

/** How the find bar counts: the number of hits, the current one (−1 for none) and whether the cap was reached. */
export interface FindStatus {
  count: number;
  index: number;
  capped: boolean;
}

/** The count, current hit and cap of the running search. */
export function findStatus(editor: Editor): FindStatus {
  const find = findStateOf(editor.state);
  return { count: find.matches.length, index: find.index, capped: find.matches.length >= FIND_LIMIT };
}

/** The selected text to start a search with: non-empty, at most 80 positions, on one line; else "". */
export function findSelectionSeed(editor: Editor): string {
  const { from, to, empty } = editor.state.selection;
  if (empty || to - from > SEED_LIMIT) return '';
  const text = editor.state.doc.textBetween(from, to, '\n', '\n');
  return text.includes('\n') ? '' : text;
}
