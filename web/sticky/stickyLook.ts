/** The colours a sticky note can take: background, top border and name. Unknown keys show as yellow. */
export const STICKY_COLORS = {
  yellow: { background: '#FEF08A', border: '#FACC15', name: 'Sarı' },
  red: { background: '#FECACA', border: '#F87171', name: 'Kırmızı' },
  green: { background: '#BBF7D0', border: '#4ADE80', name: 'Yeşil' },
  blue: { background: '#BFDBFE', border: '#60A5FA', name: 'Mavi' },
  purple: { background: '#E9D5FF', border: '#C084FC', name: 'Mor' },
  orange: { background: '#FED7AA', border: '#FB923C', name: 'Turuncu' },
} as const;

export type StickyColor = keyof typeof STICKY_COLORS;

export function stickyColor(key: unknown): (typeof STICKY_COLORS)[StickyColor] {
  return STICKY_COLORS[(typeof key === 'string' && key in STICKY_COLORS ? key : 'yellow') as StickyColor];
}

export type StickyKind = 'note' | 'text';

/** Sizes of new notes and text boxes, and the least a resize allows. */
export const NEW_SIZE: Record<StickyKind, { w: number; h: number }> = {
  note: { w: 208, h: 150 },
  text: { w: 224, h: 110 },
};
export const MIN_WIDTH = 150;
export const MIN_HEIGHT = 96;

/**
 * A note's small tilt in degrees, fixed by its id so every device draws it alike: the id's
 * UTF-16 units folded into a 32-bit signed integer (value × 31 + unit, wrapping), then
 * ((|value| mod 5) − 2) × 0.55.
 */
export function stickyTilt(id: string): number {
  let value = 0;
  for (let i = 0; i < id.length; i++) value = (Math.imul(value, 31) + id.charCodeAt(i)) | 0;
  return ((Math.abs(value) % 5) - 2) * 0.55;
}

/** "Post-it" or "Metin kutusu", as the note's controls name it. */
export function kindName(kind: unknown): string {
  return kind === 'text' ? 'Metin kutusu' : 'Post-it';
}
