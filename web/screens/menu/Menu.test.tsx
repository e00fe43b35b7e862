// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Menu } from './Menu';
import { command, divider, heading, type MenuEntry } from './menuTypes';

afterEach(cleanup);

function openMenu(entries: MenuEntry[]) {
  const opener = document.createElement('button');
  document.body.append(opener);
  opener.focus();
  const onClose = vi.fn();
  const view = render(<Menu request={{ entries, anchor: { kind: 'button', element: opener } }} onClose={onClose} />);
  return { opener, onClose, view };
}

const focusedLabel = () => document.activeElement?.textContent?.replace('seçili', '');

describe('pop-up menu', () => {
  it('focuses the first enabled entry and moves cyclically over enabled ones with the arrows', () => {
    openMenu([
      heading('Defterler'),
      command('Kapalı', () => undefined, { disabled: true }),
      command('Bir', () => undefined, { checked: true }),
      divider,
      command('İki', () => undefined),
    ]);
    expect(focusedLabel()).toBe('✓Bir');
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowDown' });
    expect(focusedLabel()).toBe('İki');
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowDown' });
    expect(focusedLabel()).toBe('✓Bir');
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowUp' });
    expect(focusedLabel()).toBe('İki');
    expect(screen.getByRole('menuitem', { name: /Bir/ }).textContent).toContain('seçili');
  });

  it('shows an entry in its font, larger when the face asks for it', () => {
    openMenu([command('El yazısı', () => undefined, { font: 'Caveat, cursive', fontScale: 1.35 }), command('Arial', () => undefined, { font: 'Arial' })]);
    const label = (name: string) => screen.getByText(name) as HTMLElement;
    expect([label('El yazısı').style.fontFamily, label('El yazısı').style.fontSize]).toEqual(['Caveat, cursive', '1.35em']);
    expect(label('Arial').style.fontSize).toBe('');
  });

  it('closes on Escape and gives focus back to the opener', () => {
    const { opener, onClose } = openMenu([command('Bir', () => undefined)]);
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(document.activeElement).toBe(opener);
  });

  it('closes before running the chosen entry', () => {
    const order: string[] = [];
    const onClose = vi.fn(() => order.push('close'));
    const opener = document.createElement('button');
    document.body.append(opener);
    render(
      <Menu request={{ entries: [command('Bir', () => order.push('run'))], anchor: { kind: 'button', element: opener } }} onClose={onClose} />,
    );
    fireEvent.click(screen.getByRole('menuitem', { name: 'Bir' }));
    expect(order).toEqual(['close', 'run']);
  });

  it('runs a colour pick, then closes', () => {
    const order: string[] = [];
    const opener = document.createElement('button');
    document.body.append(opener);
    render(
      <Menu
        request={{
          entries: [{ kind: 'colors', colors: [{ key: 'red', name: 'Kırmızı', color: '#F87171' }], current: 'red', onPick: (k) => order.push(k) }],
          anchor: { kind: 'button', element: opener },
        }}
        onClose={() => order.push('close')}
      />,
    );
    const swatch = screen.getByRole('menuitemradio', { name: 'Kırmızı' });
    expect(swatch.getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(swatch);
    expect(order).toEqual(['red', 'close']);
  });

  it('closes on a press outside, a resize and the window losing focus, not on a press inside', () => {
    const { onClose } = openMenu([command('Bir', () => undefined)]);
    fireEvent.mouseDown(screen.getByRole('menuitem', { name: 'Bir' }));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(document.body);
    act(() => {
      window.dispatchEvent(new Event('resize'));
      window.dispatchEvent(new Event('blur'));
    });
    expect(onClose).toHaveBeenCalledTimes(3);
  });
});
