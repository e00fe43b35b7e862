import { describe, expect, it } from 'vitest';
import { clampMenu, initialMenuPosition } from './menuPlacement';

const rect = { left: 100, top: 40, right: 180, bottom: 70 };
const viewport = { width: 1000, height: 700 };

describe('menu placement', () => {
  it.each([
    ['under a button, left edges aligned', { kind: 'button' as const, rect }, { left: 100, top: 74 }],
    ['right-aligned: button right edge minus 200', { kind: 'button' as const, rect, alignRight: true }, { left: -20, top: 74 }],
    ['context menu at the pointer', { kind: 'point' as const, x: 300, y: 420 }, { left: 300, top: 420 }],
  ])('%s', (_name, anchor, expected) => {
    expect(initialMenuPosition(anchor)).toEqual(expected);
  });

  it.each([
    ['fits as placed', { left: 100, top: 74 }, { width: 200, height: 300 }, { left: 100, top: 74 }],
    ['past the right edge: kept 8 px inside', { left: 900, top: 74 }, { width: 200, height: 100 }, { left: 792, top: 74 }],
    ['past the left edge: 8 px', { left: -20, top: 74 }, { width: 200, height: 100 }, { left: 8, top: 74 }],
    ['would pass the bottom margin: drawn above', { left: 100, top: 600 }, { width: 200, height: 120 }, { left: 100, top: 442 }],
    ['exactly at the bottom margin: stays', { left: 100, top: 572 }, { width: 200, height: 120 }, { left: 100, top: 572 }],
    ['no room above either: top margin', { left: 100, top: 500 }, { width: 200, height: 600 }, { left: 100, top: 8 }],
    ['wider than the window: left margin wins', { left: 50, top: 10 }, { width: 1200, height: 50 }, { left: 8, top: 10 }],
  ])('%s', (_name, at, size, expected) => {
    expect(clampMenu(at, size, viewport)).toEqual(expected);
  });
});
