// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeEach, describe, expect, it } from 'vitest';

const themeScript = readFileSync(join(__dirname, 'public', 'theme.js'), 'utf8');

function runThemeScript() {
  // The script runs as a classic script before the page is drawn.
  new Function(themeScript)();
}

describe('theme.js', () => {
  beforeEach(() => {
    localStorage.clear();
    document.head.innerHTML = '<meta name="color-scheme" content="light" />';
    document.documentElement.removeAttribute('data-theme');
  });

  it.each([
    [null, 'light'],
    ['dark', 'dark'],
    ['light', 'light'],
    ['DARK', 'light'],
    ['anything', 'light'],
  ])('kv.theme %s gives the %s theme', (stored, expected) => {
    if (stored !== null) localStorage.setItem('kv.theme', stored);
    runThemeScript();
    expect(document.documentElement.getAttribute('data-theme')).toBe(expected);
    expect(document.querySelector('meta[name="color-scheme"]')?.getAttribute('content')).toBe(expected);
  });

  it('falls back to light when storage cannot be read', () => {
    const original = Object.getOwnPropertyDescriptor(window, 'localStorage');
    Object.defineProperty(window, 'localStorage', {
      configurable: true,
      get() {
        throw new Error('denied');
      },
    });
    try {
      runThemeScript();
    } finally {
      if (original) Object.defineProperty(window, 'localStorage', original);
    }
    expect(document.documentElement.getAttribute('data-theme')).toBe('light');
  });
});
