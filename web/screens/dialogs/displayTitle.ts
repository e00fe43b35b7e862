import { UNTITLED_PAGE } from '../../editor';

/** How a page is named in lists and headings: its trimmed title, or "Adsız sayfa" when that is empty. */
export function displayTitle(title: string): string {
  const trimmed = title.trim();
  return trimmed === '' ? UNTITLED_PAGE : trimmed;
}
