import { sectionHex } from './SectionDot';

/** The folder mark of a sub-section, in a section colour. */
export function FolderIcon({ color }: { color: string | undefined }) {
  return (
    <svg className="folder-icon" width="16" height="16" viewBox="0 0 24 24" aria-hidden="true">
      <path d="M3 6.5A1.5 1.5 0 0 1 4.5 5h4.6l2 2.2h8.4A1.5 1.5 0 0 1 21 8.7v9.8a1.5 1.5 0 0 1-1.5 1.5h-15A1.5 1.5 0 0 1 3 18.5z" fill={sectionHex(color)} />
    </svg>
  );
}
