import type { Editor } from '@tiptap/core';

type Listener = (editor: Editor | null) => void;

let current: Editor | null = null;
const listeners = new Set<Listener>();

function announce(): void {
  for (const listener of [...listeners]) listener(current);
}

/**
 * The editor of the open page, through which dialogs (highlights list, drawings) reach the page.
 * The page view registers its editor while the view is mounted; registering answers the function
 * that clears it again, which does nothing once another editor has taken its place.
 */
export const currentEditor = {
  /** The registered editor, or null while no page view is mounted. */
  get(): Editor | null {
    return current;
  },
  /** Registers `editor` as the open page's editor; answers its unregistration. */
  register(editor: Editor): () => void {
    current = editor;
    announce();
    return () => {
      if (current !== editor) return;
      current = null;
      announce();
    };
  },
  /** Calls `listener` whenever the editor changes; answers the function that stops it. */
  subscribe(listener: Listener): () => void {
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  },
};
