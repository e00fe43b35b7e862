import type { Editor } from '@tiptap/core';
import type { PageSource } from '../../state/PageSource';

interface Kept {
  source: PageSource;
  editor: Editor;
  stopWatching: () => void;
}

/**
 * Editors of the pages left last, kept built with their text detached from the document, so that
 * going back to such a page shows it without building its editor again (on a long page, the
 * largest part of opening it); also the editor of a page built while it was pressed, until its
 * view opens. An editor is destroyed when its page falls out of the last `size`, and at once when
 * its page's source is destroyed: a page of a section being locked must not stay readable in memory.
 */
export class KeptPageEditors {
  /** The most recently left last. */
  private readonly kept: Kept[] = [];

  constructor(private readonly size: number) {}

  /** The kept editor of `source`, taken out of the kept ones, or null. */
  take(source: PageSource): Editor | null {
    const index = this.kept.findIndex((entry) => entry.source === source);
    if (index < 0) return null;
    const [entry] = this.kept.splice(index, 1);
    entry.stopWatching();
    return entry.editor;
  }

  /** Keeps `editor` of `source`, detached, in place of the one left longest ago when there are too many. */
  keep(source: PageSource, editor: Editor): void {
    if (editor.isDestroyed) return;
    editor.view.dom.remove();
    const entry: Kept = { source, editor, stopWatching: () => undefined };
    this.kept.push(entry);
    entry.stopWatching = source.onDestroy(() => this.drop(entry));
    while (this.kept.length > this.size) this.drop(this.kept[0]);
  }

  private drop(entry: Kept): void {
    const index = this.kept.indexOf(entry);
    if (index < 0) return;
    this.kept.splice(index, 1);
    entry.stopWatching();
    entry.editor.destroy();
  }
}

/** The page views' kept editors: a few, as each holds its page's whole text and view. */
export const keptPageEditors = new KeptPageEditors(3);
