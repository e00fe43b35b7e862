import type { Editor } from '@tiptap/core';
import { Selection, TextSelection } from '@tiptap/pm/state';
import { findStateOf } from '../../editor';

/** True when the editor's selection is exactly one hit of the running search. */
export function isFindHit(editor: Editor): boolean {
  const { from, to, empty } = editor.state.selection;
  if (empty) return false;
  return findStateOf(editor.state).matches.some((match) => match.from === from && match.to === to);
}

/**
 * Puts the caret after the current hit (or at the end of the selection when there is none),
 * with nothing selected: a key typed after the find bar closes must not overwrite a hit.
 */
export function caretAfterFind(editor: Editor): void {
  const { doc, selection } = editor.state;
  const find = findStateOf(editor.state);
  if (find.index >= 0) {
    const at = find.matches[find.index].to;
    if (!(selection.empty && selection.from === at)) editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(doc, at)));
  } else if (!selection.empty) {
    editor.view.dispatch(editor.state.tr.setSelection(Selection.near(doc.resolve(selection.to), -1)));
  }
}
