import type { Editor } from '@tiptap/core';
import { useState } from 'react';
import { collectHighlights, currentEditor, type HighlightEntry } from '../../editor';
import { DialogFrame } from '../dialog/DialogFrame';
import type { FeatureDialogProps } from './registry';
import './dialogs.css';

/** How long after the dialog closes the chosen range is selected, so focus is back in the page first. */
export const SELECT_DELAY_MS = 30;

/** Selects `entry`'s range in the open page's editor and scrolls it into view, if a page is still open. */
export function selectHighlight(entry: HighlightEntry, editor: Editor | null = currentEditor.get()): void {
  if (!editor || editor.isDestroyed) return;
  editor.chain().focus().setTextSelection({ from: entry.from, to: entry.to }).scrollIntoView().run();
}

/** The highlighted stretches of the open page; choosing one closes the list and selects it in the page. */
export function HighlightsDialog({ store }: FeatureDialogProps) {
  const [entries] = useState(() => {
    const editor = currentEditor.get();
    return editor ? collectHighlights(editor) : [];
  });
  const close = () => store.closeDialog();
  const choose = (entry: HighlightEntry) => {
    close();
    setTimeout(() => selectHighlight(entry), SELECT_DELAY_MS);
  };

  return (
    <DialogFrame title="Fosforlu işaretlenenler" maxWidth={520} onClose={close}>
      {entries.length === 0 ? (
        <p className="dialog-note">Bu sayfada fosforlu kalemle işaretlenmiş yer yok.</p>
      ) : (
        // The page's own highlight colours are scoped to its editor class; the list borrows it.
        <ul className="choice-list tiptap">
          {entries.map((entry) => (
            <li key={`${entry.from}-${entry.to}`}>
              <button type="button" className="choice" onClick={() => choose(entry)}>
                <span className="choice-name">
                  <mark data-hl={entry.color}>{entry.text}</mark>
                </span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </DialogFrame>
  );
}
