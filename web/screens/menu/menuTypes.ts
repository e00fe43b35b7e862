/** One colour a colour row offers. */
export interface MenuColor {
  key: string;
  name: string;
  color: string;
}

/** An entry of a pop-up menu. */
export type MenuEntry =
  | { kind: 'divider' }
  | { kind: 'heading'; text: string; /** Shown as written, not upper-cased. */ plain?: boolean }
  | { kind: 'colors'; colors: readonly MenuColor[]; current: string; onPick: (key: string) => void }
  | {
      kind: 'command';
      label: string;
      icon?: string;
      /** A colour chip before the label. */
      chip?: string;
      /** A font stack the label is shown in. */
      font?: string;
      /** The label's size relative to the menu's (a face with small letters reads larger). */
      fontScale?: number;
      checked?: boolean;
      danger?: boolean;
      disabled?: boolean;
      run: () => void;
    };

/** Where a menu opens: under a button (optionally aligned to its right edge) or at the pointer. */
export type MenuAnchor =
  | { kind: 'button'; element: HTMLElement; alignRight?: boolean }
  | { kind: 'point'; x: number; y: number; returnFocus?: HTMLElement | null };

/** A menu to show. `narrow` menus are only as wide as their entries need. */
export interface MenuRequest {
  entries: MenuEntry[];
  anchor: MenuAnchor;
  narrow?: boolean;
  label?: string;
}

/** Builds a command entry. */
export function command(label: string, run: () => void, extra: Omit<Extract<MenuEntry, { kind: 'command' }>, 'kind' | 'label' | 'run'> = {}): MenuEntry {
  return { kind: 'command', label, run, ...extra };
}

export const divider: MenuEntry = { kind: 'divider' };

export function heading(text: string, plain = false): MenuEntry {
  return { kind: 'heading', text, plain };
}
