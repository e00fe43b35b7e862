/** One family of the `font` mark: the stored key, its menu name and the CSS stack that shows it. */
export interface FontFamily {
  key: string;
  name: string;
  stack: string;
}

/** The families a `font` mark may name, in menu order. Keys are stored in pages: never rename them. */
export const FONT_FAMILIES: readonly FontFamily[] = [
  { key: 'arial', name: 'Arial', stack: 'Arial, Helvetica, Liberation Sans, sans-serif' },
  { key: 'calibri', name: 'Calibri', stack: 'Calibri, Carlito, Segoe UI, Helvetica Neue, sans-serif' },
  { key: 'verdana', name: 'Verdana', stack: 'Verdana, Geneva, DejaVu Sans, sans-serif' },
  { key: 'tahoma', name: 'Tahoma', stack: 'Tahoma, Geneva, Verdana, sans-serif' },
  { key: 'times', name: 'Times New Roman', stack: 'Times New Roman, Times, Liberation Serif, serif' },
  { key: 'georgia', name: 'Georgia', stack: 'Georgia, Times New Roman, serif' },
  { key: 'consolas', name: 'Consolas', stack: 'Consolas, Cascadia Mono, Menlo, DejaVu Sans Mono, monospace' },
  { key: 'courier', name: 'Courier New', stack: 'Courier New, Courier, Liberation Mono, monospace' },
  // Without Comic Sans the generic "cursive" is a serif face on many systems: a rounded sans
  // (Comic Neue where installed, else the shipped Inter) reads closer to it.
  { key: 'comic', name: 'Comic Sans', stack: 'Comic Sans MS, Comic Sans, Chalkboard SE, Comic Neue, Inter, sans-serif' },
  { key: 'hand', name: 'El yazısı', stack: 'Caveat, Segoe Print, Comic Sans MS, cursive' },
];

/** The sizes the size menu offers, in points. */
export const FONT_SIZES: readonly number[] = [8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72];

const FAMILY_KEYS = new Set(FONT_FAMILIES.map((family) => family.key));

/** The family key when `value` is one of {@link FONT_FAMILIES}, else null. */
export function validFontFamily(value: unknown): string | null {
  return typeof value === 'string' && FAMILY_KEYS.has(value) ? value : null;
}

/**
 * A size in points when `value` is a finite number from 6 to 96 inclusive, rounded to the nearest
 * half point; else null. Numeric text (as parsed from HTML) counts as its number.
 */
export function validFontSize(value: unknown): number | null {
  const size = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  if (typeof size !== 'number' || !Number.isFinite(size) || size < 6 || size > 96) return null;
  return Math.round(size * 2) / 2;
}
