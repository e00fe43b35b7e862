const SECTION_HEX: Record<string, string> = {
  orange: '#FB923C',
  purple: '#C084FC',
  green: '#4ADE80',
  blue: '#60A5FA',
  pink: '#F472B6',
  yellow: '#FACC15',
  teal: '#2DD4BF',
  red: '#F87171',
};

/** The colour of a section colour key; a missing or unknown key is shown as blue. */
export function sectionHex(color: string | undefined): string {
  return (color && SECTION_HEX[color]) || SECTION_HEX.blue;
}

/** A section's colour as a small round dot (or a square chip) in dialog lists. */
export function SectionDot({ color, chip }: { color: string | undefined; chip?: boolean }) {
  return <span className={chip ? 'section-chip' : 'section-dot'} style={{ background: sectionHex(color) }} aria-hidden="true" />;
}
