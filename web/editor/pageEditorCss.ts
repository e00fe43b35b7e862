import { FONT_FAMILIES } from './fontFamilies';
import { DEFAULT_HIGHLIGHT, HIGHLIGHT_COLORS, type HighlightColor } from './highlightPalette';

const DARK = ':root[data-theme="dark"]';

function highlightRule(scope: string, selector: string, colour: HighlightColor['light']): string {
  return `${scope}${selector} { background-color: ${colour.background}; color: ${colour.text}; }`;
}

function highlightRules(): string[] {
  const fallback = HIGHLIGHT_COLORS.find((colour) => colour.key === DEFAULT_HIGHLIGHT)!;
  // Unknown keys from other devices look like the default colour; known keys override it.
  const rules = [highlightRule('', '.tiptap mark', fallback.light), highlightRule(`${DARK} `, '.tiptap mark', fallback.dark)];
  for (const colour of HIGHLIGHT_COLORS) {
    const selector = `.tiptap mark[data-hl="${colour.key}"]`;
    rules.push(highlightRule('', selector, colour.light), highlightRule(`${DARK} `, selector, colour.dark));
  }
  return rules;
}

/**
 * The style sheet that shows the page's stored keys: each `font` family key in its font stack,
 * sized text with its line height, each highlight colour in both themes, find hits, the
 * placeholder and drawings (on a light sheet in the dark theme). Layout and spacing are the screens' own.
 */
export const PAGE_EDITOR_CSS = [
  ...FONT_FAMILIES.map((family) => `.tiptap [data-font="${family.key}"] { font-family: ${family.stack}; }`),
  '.tiptap span[data-size] { line-height: calc(1.25em + 6.6px); }',
  ...highlightRules(),
  '.tiptap .find-hit { background-color: rgba(37, 99, 235, 0.22); border-radius: 2px; }',
  '.tiptap .find-hit.current { background-color: rgba(37, 99, 235, 0.5); }',
  '.tiptap p.is-editor-empty:first-child::before { content: attr(data-placeholder); float: left; height: 0; pointer-events: none; opacity: 0.5; }',
  '.tiptap img[data-drawing] { cursor: pointer; }',
  // A drawing is dark strokes on a transparent picture: on the dark page it gets a light sheet
  // under it, as paper, so it reads as drawn; the stored picture stays as it is.
  `${DARK} .tiptap img[data-drawing] { background-color: #ffffff; border-radius: 6px; }`,
].join('\n');
