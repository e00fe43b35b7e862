/** One highlighter colour of the toolbar, with how a `highlight` mark of that colour looks. */
export interface HighlightColor {
  key: string;
  name: string;
  swatch: string;
  light: { background: string; text: string };
  dark: { background: string; text: string };
}

/** The colour a `highlight` mark has when none is stored. */
export const DEFAULT_HIGHLIGHT = 'yellow';

/**
 * The toolbar's highlighter colours, in order. Other stored keys stay in the page untouched and
 * are shown like the default colour.
 */
export const HIGHLIGHT_COLORS: readonly HighlightColor[] = [
  { key: 'yellow', name: 'Sarı', swatch: '#FDE047', light: { background: '#fef08a', text: '#1c1917' }, dark: { background: '#63561e', text: '#fef08a' } },
  { key: 'green', name: 'Yeşil', swatch: '#86EFAC', light: { background: '#bbf7d0', text: '#14532d' }, dark: { background: '#24503c', text: '#bbf7d0' } },
  { key: 'pink', name: 'Pembe', swatch: '#F9A8D4', light: { background: '#fbcfe8', text: '#831843' }, dark: { background: '#5b2440', text: '#fbcfe8' } },
  { key: 'blue', name: 'Mavi', swatch: '#7DD3FC', light: { background: '#bae6fd', text: '#0c4a6e' }, dark: { background: '#1f4560', text: '#bae6fd' } },
  { key: 'orange', name: 'Turuncu', swatch: '#FDBA74', light: { background: '#fed7aa', text: '#7c2d12' }, dark: { background: '#5c3a1c', text: '#fed7aa' } },
];

/** The colour key of a `highlight` mark's attributes: its stored `color`, or the default when empty. */
export function highlightColorOf(attrs: { color?: unknown } | null | undefined): string {
  const color = attrs?.color;
  return typeof color === 'string' && color !== '' ? color : DEFAULT_HIGHLIGHT;
}
