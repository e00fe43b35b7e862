import type { Editor } from '@tiptap/core';
import { activeFormat, findStateOf } from '../../editor';

/**
 * Answers, after each transaction, whether what the toolbar and the find bar show of `editor`
 * (the format at the selection, the find state) may have changed since the last answer. Most
 * keystrokes change neither, and redrawing the page's controls on each of them costs the typing
 * more than the edit itself on a long page.
 */
export function shownStateTracker(editor: Editor): () => boolean {
  let format = JSON.stringify(activeFormat(editor));
  let find = findStateOf(editor.state);
  return () => {
    const nextFormat = JSON.stringify(activeFormat(editor));
    const nextFind = findStateOf(editor.state);
    const changed = nextFormat !== format || nextFind !== find;
    format = nextFormat;
    find = nextFind;
    return changed;
  };
}
