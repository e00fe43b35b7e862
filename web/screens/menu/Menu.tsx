import { useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { Icon } from '../Icon';
import { clampMenu, initialMenuPosition } from './menuPlacement';
import type { MenuEntry, MenuRequest } from './menuTypes';
import './Menu.css';

const ITEM_SELECTOR = '[data-menu-item]:not([disabled])';

/**
 * The one pop-up menu: placed under its button or at the pointer, clamped into the window, the
 * first enabled entry focused. Up and Down move through the enabled entries cyclically; Escape
 * closes and gives focus back to the opener; a press outside, a resize or the window losing focus
 * close it. Choosing an entry closes the menu first, then runs the entry.
 */
export function Menu({ request, onClose }: { request: MenuRequest; onClose: () => void }) {
  const ref = useRef<HTMLDivElement>(null);
  const [position, setPosition] = useState<{ left: number; top: number } | null>(null);
  const opener = useRef<HTMLElement | null>(
    request.anchor.kind === 'button' ? request.anchor.element : (request.anchor.returnFocus ?? null),
  );

  useLayoutEffect(() => {
    const menu = ref.current!;
    const anchor = request.anchor;
    const at = initialMenuPosition(
      anchor.kind === 'button'
        ? { kind: 'button', rect: anchor.element.getBoundingClientRect(), alignRight: anchor.alignRight }
        : anchor,
    );
    const box = menu.getBoundingClientRect();
    setPosition(
      clampMenu(at, { width: box.width, height: box.height }, { width: window.innerWidth, height: window.innerHeight }),
    );
    menu.querySelector<HTMLElement>(ITEM_SELECTOR)?.focus();
  }, [request]);

  useLayoutEffect(() => {
    const onPress = (event: Event) => {
      if (ref.current && !ref.current.contains(event.target as Node)) onClose();
    };
    const close = () => onClose();
    document.addEventListener('mousedown', onPress, true);
    document.addEventListener('contextmenu', onPress, true);
    window.addEventListener('resize', close);
    window.addEventListener('blur', close);
    return () => {
      document.removeEventListener('mousedown', onPress, true);
      document.removeEventListener('contextmenu', onPress, true);
      window.removeEventListener('resize', close);
      window.removeEventListener('blur', close);
    };
  }, [onClose]);

  const giveFocusBack = () => {
    const element = opener.current;
    if (element && element.isConnected) element.focus();
  };

  const choose = (run: () => void) => {
    onClose();
    giveFocusBack();
    run();
  };

  // A colour takes effect while the menu still shows it, then the menu goes.
  const pick = (run: () => void) => {
    run();
    onClose();
    giveFocusBack();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      onClose();
      giveFocusBack();
      return;
    }
    if (event.key === 'Tab') {
      event.preventDefault();
      return;
    }
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
    event.preventDefault();
    const items = [...ref.current!.querySelectorAll<HTMLElement>(ITEM_SELECTOR)];
    if (items.length === 0) return;
    const at = items.indexOf(document.activeElement as HTMLElement);
    const step = event.key === 'ArrowDown' ? 1 : -1;
    const next = at < 0 ? (step > 0 ? 0 : items.length - 1) : (at + step + items.length) % items.length;
    items[next].focus();
  };

  return (
    <div
      ref={ref}
      className={request.narrow ? 'menu menu-narrow' : 'menu'}
      role="menu"
      aria-label={request.label}
      style={position ? { left: position.left, top: position.top } : { left: 0, top: 0, visibility: 'hidden' }}
      onKeyDown={onKeyDown}
      onContextMenu={(event) => event.preventDefault()}
    >
      {request.entries.map((entry, index) => (
        <MenuItem key={index} entry={entry} choose={choose} pick={pick} />
      ))}
    </div>
  );
}

function MenuItem({ entry, choose, pick }: { entry: MenuEntry; choose: (run: () => void) => void; pick: (run: () => void) => void }) {
  switch (entry.kind) {
    case 'divider':
      return <div className="menu-divider" role="separator" />;
    case 'heading':
      return (
        <div className={entry.plain ? 'menu-heading menu-heading-plain' : 'menu-heading'} role="presentation">
          {entry.text}
        </div>
      );
    case 'colors':
      return (
        <div className="menu-colors" role="group">
          {entry.colors.map((color) => (
            <button
              key={color.key}
              type="button"
              role="menuitemradio"
              data-menu-item
              className="menu-color"
              aria-label={color.name}
              aria-checked={color.key === entry.current}
              aria-pressed={color.key === entry.current}
              title={color.name}
              style={{ background: color.color }}
              onClick={() => pick(() => entry.onPick(color.key))}
            />
          ))}
        </div>
      );
    case 'command':
      return (
        <button
          type="button"
          role="menuitem"
          data-menu-item
          className={entry.danger ? 'menu-command menu-danger' : 'menu-command'}
          disabled={entry.disabled}
          onClick={() => choose(entry.run)}
        >
          <span className="menu-check" aria-hidden="true">
            {entry.checked ? '✓' : ''}
          </span>
          {entry.icon && <Icon name={entry.icon} />}
          {entry.chip && <span className="menu-chip" aria-hidden="true" style={{ background: entry.chip }} />}
          <span className="menu-label" style={entry.font ? { fontFamily: entry.font, fontSize: entry.fontScale ? `${entry.fontScale}em` : undefined } : undefined}>
            {entry.label}
          </span>
          {entry.checked && <span className="visually-hidden">seçili</span>}
        </button>
      );
  }
}
