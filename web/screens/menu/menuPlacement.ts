/** Margin kept between a menu and the window's edges. */
export const MENU_MARGIN = 8;
/** Gap between an opening button and the menu below it. */
export const BUTTON_GAP = 4;
/** Width a right-aligned menu is assumed to have when it is first placed. */
export const RIGHT_ALIGN_WIDTH = 200;
/** How far above its first place a menu that does not fit below is drawn. */
const FLIP_LIFT = 38;

export interface Rect {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** The first place of a menu: under a button (left edges aligned, or right-aligned), or at a point. */
export function initialMenuPosition(
  anchor: { kind: 'button'; rect: Rect; alignRight?: boolean } | { kind: 'point'; x: number; y: number },
): { left: number; top: number } {
  if (anchor.kind === 'point') return { left: anchor.x, top: anchor.y };
  const left = anchor.alignRight ? anchor.rect.right - RIGHT_ALIGN_WIDTH : anchor.rect.left;
  return { left, top: anchor.rect.bottom + BUTTON_GAP };
}

/**
 * Where the laid-out menu finally goes: clamped horizontally into the window with the margin, and
 * drawn above instead (at least at the margin) when it would pass the bottom margin.
 */
export function clampMenu(
  at: { left: number; top: number },
  size: { width: number; height: number },
  viewport: { width: number; height: number },
): { left: number; top: number } {
  const left = Math.max(MENU_MARGIN, Math.min(at.left, viewport.width - size.width - MENU_MARGIN));
  let top = at.top;
  if (top + size.height > viewport.height - MENU_MARGIN) top = Math.max(MENU_MARGIN, at.top - size.height - FLIP_LIFT);
  return { left, top };
}
