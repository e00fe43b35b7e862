import { Extension } from '@tiptap/core';
import type { Node as ProseMirrorNode } from '@tiptap/pm/model';
import { Plugin, PluginKey, type EditorState, type Transaction } from '@tiptap/pm/state';
import { Decoration, DecorationSet } from '@tiptap/pm/view';
import { findMatches, type FindMatch } from './findMatches';

/** The state of the in-page find. */
export interface FindState {
  /** The text searched for; empty means no search. */
  query: string;
  /** False: case- and Turkish-letter-insensitive; true: literal. */
  exact: boolean;
  /** The hits in document order, at most 2000. */
  matches: FindMatch[];
  /** The current hit, −1 when there is none. */
  index: number;
  /** "find-hit" on every hit, "find-hit current" on the current one. */
  decorations: DecorationSet;
}

/** What a transaction may tell the find: a new query or mode, a current index, or where the next current hit starts at or after. */
export interface FindData {
  query?: string;
  exact?: boolean;
  index?: number;
  after?: number;
}

/** Key of the find plugin; transactions carry {@link FindData} under it. */
export const findKey = new PluginKey<FindState>('kvSearch');

/** The state without a search. */
export const EMPTY_FIND: FindState = { query: '', exact: false, matches: [], index: -1, decorations: DecorationSet.empty };

function decorate(doc: ProseMirrorNode, matches: FindMatch[], index: number): DecorationSet {
  return DecorationSet.create(
    doc,
    matches.map((match, i) => Decoration.inline(match.from, match.to, { class: i === index ? 'find-hit current' : 'find-hit' })),
  );
}

function firstAtOrAfter(matches: FindMatch[], position: number): number {
  const index = matches.findIndex((match) => match.from >= position);
  return index === -1 ? 0 : index;
}

/**
 * The find state after `tr`. Without find data, a transaction that leaves the document alone, or
 * any transaction while no search runs, keeps the state as it is (positions are not remapped).
 * Otherwise the hits are searched again and the current one is the one the data names, else the
 * first at or after the data's `after`, else after the old current hit mapped through the edit,
 * else after the selection.
 */
export function nextFindState(previous: FindState, tr: Transaction, state: EditorState): FindState {
  const data = tr.getMeta(findKey) as FindData | undefined;
  if (!data && (!tr.docChanged || previous.query === '')) return previous;
  const query = data?.query ?? previous.query;
  const exact = data?.exact ?? previous.exact;
  if (query === '') return EMPTY_FIND;
  const matches = findMatches(state.doc, query, exact);
  let index: number;
  if (data?.index !== undefined) index = data.index;
  else if (data?.after !== undefined) index = firstAtOrAfter(matches, data.after);
  else if (!data && previous.index >= 0 && previous.index < previous.matches.length) index = firstAtOrAfter(matches, tr.mapping.map(previous.matches[previous.index].from, -1));
  else index = firstAtOrAfter(matches, state.selection.from);
  index = matches.length === 0 ? -1 : Math.min(Math.max(index, 0), matches.length - 1);
  return { query, exact, matches, index, decorations: decorate(state.doc, matches, index) };
}

/** The find state of an editor state (the empty state when the plugin is absent). */
export function findStateOf(state: EditorState): FindState {
  return findKey.getState(state) ?? EMPTY_FIND;
}

/** The find plugin alone, for editors built without the extension. */
export function pageSearchPlugin(): Plugin<FindState> {
  return new Plugin<FindState>({
    key: findKey,
    state: {
      init: () => EMPTY_FIND,
      apply: (tr, previous, _old, state) => nextFindState(previous, tr, state),
    },
    props: {
      decorations: (state) => findStateOf(state).decorations,
    },
  });
}

/** `pageSearch`: the editor extension that holds the in-page find (plugin key `kvSearch`). */
export const PageSearch = Extension.create({
  name: 'pageSearch',
  addProseMirrorPlugins() {
    return [pageSearchPlugin()];
  },
});
