import { describe, expect, it } from 'vitest';
import { horizontalZone, verticalZone } from './zones';

describe('drop zones', () => {
  it.each([
    // y over a row from 100 to 200 (threshold 0.28 unless given)
    [100, 0.28, 'before'],
    [127.9, 0.28, 'before'],
    [128, 0.28, 'into'],
    [171.9, 0.28, 'into'],
    [172, 0.28, 'after'],
    [250, 0.28, 'after'],
    [149.9, 0.5, 'before'],
    [150, 0.5, 'after'],
  ] as const)('vertical: y %s with threshold %s is %s', (y, t, zone) => {
    expect(verticalZone(y, 100, 100, t)).toBe(zone);
  });

  it('uses the middle for a target without height, and 0.28 by default', () => {
    expect(verticalZone(5, 5, 0)).toBe('into');
    expect(verticalZone(5, 5, 0, 0.5)).toBe('after');
    expect(verticalZone(127, 100, 100)).toBe('before');
  });

  it.each([
    [10, 'before'],
    [59.9, 'before'],
    [60, 'after'],
    [110, 'after'],
  ] as const)('horizontal: x %s over 10..110 is %s', (x, zone) => {
    expect(horizontalZone(x, 10, 100)).toBe(zone);
  });
});
