/** The interface's line icons, 16 × 16 on a 24-unit grid; purely decorative (hidden from assistive technology). */
const PATHS: Record<string, string> = {
  sidebar: 'M3 5h18v14H3z M9 5v14',
  notebook: 'M6 3h12a1 1 0 0 1 1 1v16a1 1 0 0 1-1 1H6z M9 3v18 M4 7h3 M4 12h3 M4 17h3',
  page: 'M6 3h8l4 4v14H6z M14 3v4h4',
  folder: 'M3 6h6l2 2h10v11H3z',
  plus: 'M12 5v14 M5 12h14',
  search: 'M11 4a7 7 0 1 0 0 14a7 7 0 1 0 0-14z M16.5 16.5L21 21',
  settings: 'M4 7h10 M18 7h2 M4 17h4 M12 17h8 M14 5v4 M8 15v4',
  lock: 'M6 11h12v10H6z M8 11V8a4 4 0 0 1 8 0v3',
  unlock: 'M6 11h12v10H6z M8 11V8a4 4 0 0 1 7.5-2',
  trash: 'M4 7h16 M9 7V4h6v3 M6 7l1 14h10l1-14',
  more: 'M5 12h.01 M12 12h.01 M19 12h.01',
  chevron: 'M6 9l6 6 6-6',
  close: 'M6 6l12 12 M18 6L6 18',
  note: 'M5 4h14v11l-5 5H5z M14 20v-5h5',
  bolt: 'M13 3L5 14h6l-1 7 8-11h-6z',
  board: 'M4 4h7v7H4z M13 4h7v7h-7z M4 13h7v7H4z M13 13h7v7h-7z',
  highlighter: 'M14 4l6 6-8 8H6v-6z M4 20h8',
  list: 'M9 6h11 M9 12h11 M9 18h11 M4.5 6h.01 M4.5 12h.01 M4.5 18h.01',
  ordered: 'M10 6h10 M10 12h10 M10 18h10 M4 5l1-1v4 M4 12h2l-2 3h2 M4 17h2v2H4 M4 19h2v2H4',
  tasks: 'M4 5h4v4H4z M11 7h9 M4 15l2 2 3-4 M11 16h9',
  table: 'M3 5h18v14H3z M3 10h18 M3 15h18 M9 5v14 M15 5v14',
  code: 'M8 8l-4 4 4 4 M16 8l4 4-4 4',
  textbox: 'M4 6h16v12H4z M8 10h8 M12 10v5',
  image: 'M3 5h18v14H3z M8 10a1.5 1.5 0 1 0 0-.01 M21 16l-5-5-9 8',
  drawing: 'M4 20l4-1 11-11-3-3L5 16z M14 6l3 3',
  find: 'M10 4a6 6 0 1 0 0 12a6 6 0 1 0 0-12z M14.5 14.5L20 20',
  export: 'M12 3v12 M7 10l5 5 5-5 M5 21h14',
  grip: 'M9 6h.01 M15 6h.01 M9 12h.01 M15 12h.01 M9 18h.01 M15 18h.01',
  sun: 'M12 8a4 4 0 1 0 0 8a4 4 0 1 0 0-8z M12 2v2 M12 20v2 M2 12h2 M20 12h2',
  moon: 'M20 14A8 8 0 0 1 10 4a8 8 0 1 0 10 10z',
};

/** Draws the named icon; an unknown name draws nothing. */
export function Icon({ name, size = 16, color }: { name: string; size?: number; color?: string }) {
  const d = PATHS[name];
  if (!d) return null;
  return (
    <svg
      className="icon"
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke={color ?? 'currentColor'}
      strokeWidth={1.8}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      <path d={d} />
    </svg>
  );
}
