import type { MenuColor } from './menu/menuTypes';

/** The colours a section can have, in menu order. */
export const SECTION_COLORS: readonly MenuColor[] = [
  { key: 'orange', name: 'Turuncu', color: '#FB923C' },
  { key: 'purple', name: 'Mor', color: '#C084FC' },
  { key: 'green', name: 'Yeşil', color: '#4ADE80' },
  { key: 'blue', name: 'Mavi', color: '#60A5FA' },
  { key: 'pink', name: 'Pembe', color: '#F472B6' },
  { key: 'yellow', name: 'Sarı', color: '#FACC15' },
  { key: 'teal', name: 'Turkuaz', color: '#2DD4BF' },
  { key: 'red', name: 'Kırmızı', color: '#F87171' },
];

const BLUE = SECTION_COLORS.find((c) => c.key === 'blue')!.color;

/** The colour a section key is shown in; unknown or missing keys are blue. */
export function sectionColor(key: string | null | undefined): string {
  return SECTION_COLORS.find((c) => c.key === key)?.color ?? BLUE;
}

