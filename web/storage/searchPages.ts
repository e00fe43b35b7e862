import { foldForSearch } from './foldForSearch';
import type { PageSummary } from './PageSummary';
import type { PageView } from './TreeCore';

/** Longest query searched; the rest is ignored. */
export const QUERY_LIMIT = 100;
/** Shortest query searched. */
export const QUERY_MINIMUM = 2;
/** Results answered at most. */
export const RESULT_LIMIT = 40;

/** One search result with the snippet around its first match. */
export interface SearchResult {
  id: string;
  sectionId: string;
  title: string;
  where: 'title' | 'text' | 'sticky';
  before: string;
  match: string;
  after: string;
}

/**
 * A search's answer: the results, and how far the summaries behind it reach. `indexed` of the
 * `total` active pages had their texts searched (every title is); fewer while the summaries are
 * still being built, and asking again then finds more.
 */
export interface SearchAnswer {
  results: SearchResult[];
  indexed: number;
  total: number;
}

/** Folded page titles, kept per page until the title changes, so a search folds only new titles. */
export class TitleFolds {
  private readonly folds = new Map<string, { title: string; folded: string }>();

  fold(pageId: string, title: string): string {
    const known = this.folds.get(pageId);
    if (known && known.title === title) return known.folded;
    const folded = foldForSearch(title);
    this.folds.set(pageId, { title, folded });
    return folded;
  }

  /** Forgets pages no longer listed, once the cache has grown to twice their number. */
  prune(pages: PageView[]): void {
    if (this.folds.size <= 2 * pages.length) return;
    const listed = new Set(pages.map((page) => page.id));
    for (const id of this.folds.keys()) if (!listed.has(id)) this.folds.delete(id);
  }
}

const spaces = (text: string) => text.replace(/\s+/g, ' ');

function snippet(summary: PageSummary | undefined, folded: string, titleHit: boolean): Pick<SearchResult, 'where' | 'before' | 'match' | 'after'> {
  const text = summary?.text ?? '';
  const n = folded.length;
  let where: SearchResult['where'] = titleHit ? 'title' : 'text';
  // Folding keeps every character's position, and the body search text starts with the folded
  // page text, so its first part is exactly the folded text.
  const foldedText = summary ? summary.bodySearch.slice(0, text.length) : '';
  const at = foldedText.indexOf(folded);
  let before = '';
  let match = '';
  let after: string;
  if (at >= 0) {
    const start = Math.max(0, at - 50);
    before = (start > 0 ? '…' : '') + text.slice(start, at);
    match = text.slice(at, at + n);
    after = text.slice(at + n, at + n + 90);
  } else {
    const sticky = summary?.stickies.map((one) => ({ text: one.text, at: foldForSearch(one.text).indexOf(folded) })).find((one) => one.at >= 0);
    if (sticky) {
      before = sticky.text.slice(Math.max(0, sticky.at - 40), sticky.at);
      match = sticky.text.slice(sticky.at, sticky.at + n);
      after = sticky.text.slice(sticky.at + n, sticky.at + n + 80);
      if (!titleHit) where = 'sticky';
    } else {
      after = text.slice(0, 120);
    }
  }
  return { where, before: spaces(before), match: spaces(match), after: spaces(after) };
}

/**
 * Searches titles, page texts and sticky texts with Turkish-aware folding: the query is trimmed
 * and cut to 100 characters, and shorter than 2 finds nothing. Title hits come first, then the
 * most recently edited; at most 40, each with a snippet taken from the original text.
 */
export function searchPages(query: string, pages: PageView[], summaries: Map<string, PageSummary>, titles: TitleFolds): SearchResult[] {
  const wanted = query.trim().slice(0, QUERY_LIMIT);
  if (wanted.length < QUERY_MINIMUM) return [];
  const folded = foldForSearch(wanted);
  const titleHits: PageView[] = [];
  const textHits: PageView[] = [];
  for (const page of pages) {
    if (titles.fold(page.id, page.title).includes(folded)) titleHits.push(page);
    else if (summaries.get(page.id)?.bodySearch.includes(folded)) textHits.push(page);
  }
  titles.prune(pages);
  const newestFirst = (a: PageView, b: PageView) => {
    const x = a.contentUpdatedAt ?? '';
    const y = b.contentUpdatedAt ?? '';
    return x < y ? 1 : x > y ? -1 : 0;
  };
  // Title hits come first, so the text hits need ordering only when too few titles matched.
  const chosen = titleHits.sort(newestFirst).slice(0, RESULT_LIMIT);
  if (chosen.length < RESULT_LIMIT) chosen.push(...textHits.sort(newestFirst).slice(0, RESULT_LIMIT - chosen.length));
  return chosen.map((page, i) => ({
    id: page.id,
    sectionId: page.sectionId,
    title: page.title,
    ...snippet(summaries.get(page.id), folded, i < titleHits.length),
  }));
}
