/** The page text a sticky note becomes: its lines without the blank ones. */
export function stickyLines(text: unknown): string[] {
  return typeof text === 'string' ? text.split('\n').filter((line) => line.trim() !== '') : [];
}

/** What the editor must do for a conversion: add paragraphs at the end of the page and take the focus there. */
export interface ParagraphAppender {
  appendParagraphs(lines: string[]): void;
}

/**
 * Turns a sticky note into page text: its non-blank lines are appended as paragraphs, the note
 * is removed, and the answer is the toast to show.
 */
export function convertStickyToText(
  text: unknown,
  editor: ParagraphAppender | null,
  remove: () => void,
): 'Metin sayfanın sonuna eklendi.' | 'Boş kutu kaldırıldı.' {
  const lines = stickyLines(text);
  if (lines.length > 0) editor?.appendParagraphs(lines);
  remove();
  return lines.length > 0 ? 'Metin sayfanın sonuna eklendi.' : 'Boş kutu kaldırıldı.';
}
