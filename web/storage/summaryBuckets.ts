import type { StorageEntry } from './FolderStorage';
import { foldForSearch } from './foldForSearch';
import { countStickyNotes, type StickySummary } from './PageSummary';
import type { StoredSummary } from './SummaryStore';

/**
 * Many pages' kept summaries in one stored value. Taking back thousands of small records costs
 * the webview far more than a few long texts: so each page's text and sticky texts go into one
 * text shared by the bucket, and the rest into one JSON text. The folded search text is not
 * kept: it is folded again from the text as the bucket is read, which halves what is stored.
 */
export interface SummaryBucket {
  /** Lower-cased page ids, in the order of `meta` and `bodies`. */
  pages: string[];
  /** JSON of one {@link BucketMeta} per page. */
  meta: string;
  /** Each page's text, then each sticky text, one line feed before each sticky text, page after page. */
  bodies: string;
}

/** A page's files as [path, size, mtime], its stickies, its images, and the length of its text and of its whole body. */
type BucketMeta = [files: [string, number, number][], stickies: StickySummary[], images: string[], textLength: number, bodyLength: number];

const isText = (value: unknown): value is string => typeof value === 'string';
const isLength = (value: unknown): value is number => Number.isInteger(value) && (value as number) >= 0;

function isFile(value: unknown): value is [string, number, number] {
  return Array.isArray(value) && value.length === 3 && isText(value[0]) && Number.isFinite(value[1]) && Number.isFinite(value[2]);
}

function isSticky(value: unknown): value is StickySummary {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return false;
  const sticky = value as Record<string, unknown>;
  return isText(sticky.id) && (sticky.kind === 'note' || sticky.kind === 'text') && isText(sticky.color) && isText(sticky.text) && typeof sticky.pinned === 'boolean';
}

function isMeta(value: unknown): value is BucketMeta {
  return (
    Array.isArray(value) &&
    value.length === 5 &&
    Array.isArray(value[0]) &&
    value[0].every(isFile) &&
    Array.isArray(value[1]) &&
    value[1].every(isSticky) &&
    Array.isArray(value[2]) &&
    value[2].every(isText) &&
    isLength(value[3]) &&
    isLength(value[4])
  );
}

/** The page's text and sticky texts as its search text is folded from them. */
const body = (text: string, stickies: readonly StickySummary[]) => [text, ...stickies.map((sticky) => sticky.text)].join('\n');

/** One stored value holding the summaries of `entries` (lower-cased page id → summary). */
export function encodeBucket(entries: ReadonlyMap<string, StoredSummary>): SummaryBucket {
  const pages: string[] = [];
  const meta: BucketMeta[] = [];
  const bodies: string[] = [];
  for (const [pageId, { files, summary }] of entries) {
    const whole = body(summary.text, summary.stickies);
    pages.push(pageId);
    meta.push([files.map((file) => [file.path, file.size, file.mtime]), summary.stickies, summary.images, summary.text.length, whole.length]);
    bodies.push(whole);
  }
  return { pages, meta: JSON.stringify(meta), bodies: bodies.join('') };
}

/** The summaries a stored bucket holds by page id, or null when it is not a bucket or does not add up. */
export function decodeBucket(value: unknown): Map<string, StoredSummary> | null {
  if (value === null || typeof value !== 'object') return null;
  const { pages, meta: metaText, bodies } = value as Partial<Record<keyof SummaryBucket, unknown>>;
  if (!Array.isArray(pages) || !pages.every(isText) || !isText(metaText) || !isText(bodies)) return null;
  let meta: unknown;
  try {
    meta = JSON.parse(metaText);
  } catch {
    return null;
  }
  if (!Array.isArray(meta) || meta.length !== pages.length || !meta.every(isMeta)) return null;
  const entries = new Map<string, StoredSummary>();
  let at = 0;
  for (let i = 0; i < pages.length; i++) {
    const [files, stickies, images, textLength, bodyLength] = meta[i];
    // A body that is not this text with these stickies was not written by encodeBucket.
    const expected = stickies.reduce((length, sticky) => length + 1 + sticky.text.length, textLength);
    if (expected !== bodyLength || at + bodyLength > bodies.length) return null;
    const whole = bodies.slice(at, at + bodyLength);
    const text = whole.slice(0, textLength);
    at += bodyLength;
    entries.set(pages[i], {
      files: files.map(([path, size, mtime]): StorageEntry => ({ path, size, mtime })),
      summary: { text, bodySearch: foldForSearch(whole), stickies, stickyCount: countStickyNotes(stickies), images },
    });
  }
  return at === bodies.length ? entries : null;
}
