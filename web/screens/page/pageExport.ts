import type { Editor } from '@tiptap/core';
import type { AppStore } from '../../state/AppStore';
import type { StickyEntry } from '../../state/PageSource';
import { errorText } from '../../storage/errorText';
import { markdownFileName, pageToMarkdown, type MarkdownNode } from '../../editor';
import { saveOrDownload } from '../saveOrDownload';

/** The application's own origin as links outside the program need it (custom schemes report "null" as origin). */
export function appOrigin(location: Pick<Location, 'protocol' | 'host'> = window.location): string {
  return `${location.protocol}//${location.host}`;
}

/** Writes the page as Markdown and hands it to the user; the outcome is told in a toast. */
export async function downloadMarkdown(store: AppStore, editor: Editor, title: string, stickies: StickyEntry[]): Promise<void> {
  try {
    const text = pageToMarkdown({
      title,
      doc: editor.getJSON() as MarkdownNode,
      stickies: stickies.map((s) => ({ kind: s.kind, text: s.text })),
      origin: appOrigin(),
    });
    const blob = new Blob([text], { type: 'text/markdown;charset=utf-8' });
    const outcome = await saveOrDownload(`${markdownFileName(title)}.md`, blob);
    if (outcome.kind === 'saved') store.toast(`Kaydedildi: ${outcome.path}`);
    else if (outcome.kind === 'downloaded') store.toast('Markdown dosyası indirildi.');
  } catch (error) {
    // The shell's save answers failures as plain texts; they are shown as they are.
    store.toast(error instanceof Error && error.message ? error.message : errorText(error), 'error');
  }
}

/** Prints the window in the light theme and puts the theme back afterwards. */
export function printInLightTheme(root: HTMLElement = document.documentElement): void {
  const before = root.getAttribute('data-theme');
  const restore = () => {
    window.removeEventListener('afterprint', restore);
    if (before === null) root.removeAttribute('data-theme');
    else root.setAttribute('data-theme', before);
  };
  root.setAttribute('data-theme', 'light');
  window.addEventListener('afterprint', restore);
  try {
    window.print();
  } finally {
    // print() returns once the dialog is done; not every engine sends afterprint.
    restore();
  }
}
