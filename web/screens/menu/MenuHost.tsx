import { createContext, useCallback, useContext, useState, type MouseEvent, type ReactNode } from 'react';
import { Menu } from './Menu';
import type { MenuRequest } from './menuTypes';

type OpenMenu = (request: MenuRequest) => void;

const MenuContext = createContext<OpenMenu>(() => undefined);

/** Holds the one open menu of the window; components below open menus through {@link useOpenMenu}. */
export function MenuHost({ children }: { children: ReactNode }) {
  const [open, setOpen] = useState<{ request: MenuRequest; seq: number } | null>(null);
  const close = useCallback(() => setOpen(null), []);
  // Each request mounts its own menu, so a menu opened over another starts from its own opener.
  const show = useCallback((request: MenuRequest) => setOpen((before) => ({ request, seq: (before?.seq ?? 0) + 1 })), []);
  return (
    <MenuContext.Provider value={show}>
      {children}
      {open && <Menu key={open.seq} request={open.request} onClose={close} />}
    </MenuContext.Provider>
  );
}

/** Opens a menu, replacing any open one. */
export function useOpenMenu(): OpenMenu {
  return useContext(MenuContext);
}

/** A right-click handler that opens the menu `entries()` builds at the pointer, instead of the system's. */
export function useContextMenu(entries: () => MenuRequest['entries']) {
  const openMenu = useOpenMenu();
  return (event: MouseEvent<HTMLElement>) => {
    event.preventDefault();
    // A right click does not focus what it hits: a button gets focus back itself, else what had it.
    const target = event.currentTarget;
    const returnFocus = target instanceof HTMLButtonElement ? target : (document.activeElement as HTMLElement | null);
    openMenu({ entries: entries(), anchor: { kind: 'point', x: event.clientX, y: event.clientY, returnFocus } });
  };
}
