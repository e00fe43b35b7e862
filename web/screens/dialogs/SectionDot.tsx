import { sectionColor } from '../sectionColors';

/** A section's colour as a small round dot (or an upright chip) in dialog lists. */
export function SectionDot({ color, chip }: { color: string | undefined; chip?: boolean }) {
  return <span className={chip ? 'section-chip' : 'section-dot'} style={{ background: sectionColor(color) }} aria-hidden="true" />;
}
