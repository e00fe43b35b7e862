/** Section colours, in the order new top-level sections take them. */
export const SECTION_PALETTE = ['orange', 'purple', 'green', 'blue', 'pink', 'yellow', 'teal', 'red'] as const;

/** A section colour. */
export type SectionColor = (typeof SECTION_PALETTE)[number];

/** The colour of a section whose stored colour is missing or not text. */
export const DEFAULT_SECTION_COLOR: SectionColor = 'blue';

/** Whether `value` is one of the palette's colours. */
export function isSectionColor(value: unknown): value is SectionColor {
  return typeof value === 'string' && (SECTION_PALETTE as readonly string[]).includes(value);
}

/** The colour a new top-level section takes when none is given: it cycles through the palette. */
export function paletteColor(index: number): SectionColor {
  return SECTION_PALETTE[index % SECTION_PALETTE.length];
}
