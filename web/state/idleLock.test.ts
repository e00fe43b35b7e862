import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_IDLE_LIMIT_MS, idleLimitMs, startIdleLock } from './idleLock';

describe('idle limit', () => {
  it.each([
    ['', DEFAULT_IDLE_LIMIT_MS],
    ['?kilitSuresi=5', 5000],
    ['?kilitSuresi=4', DEFAULT_IDLE_LIMIT_MS],
    ['?kilitSuresi=abc', DEFAULT_IDLE_LIMIT_MS],
    ['?kilitSuresi=Infinity', DEFAULT_IDLE_LIMIT_MS],
    ['?kilitSuresi=', DEFAULT_IDLE_LIMIT_MS],
    ['?x=1&kilitSuresi=90', 90_000],
  ])('%s → %s ms', (search, expected) => {
    expect(idleLimitMs(search)).toBe(expected);
  });
});

describe('idle auto-lock', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('closes open locks within 25 s of inactivity with a 5 s limit, and activity postpones it', async () => {
    const target = new EventTarget() as unknown as Window;
    const close = vi.fn(async () => undefined);
    const stop = startIdleLock(target, 5000, () => true, close, () => Date.now());
    await vi.advanceTimersByTimeAsync(19_000);
    target.dispatchEvent(new Event('keydown'));
    await vi.advanceTimersByTimeAsync(1_000); // the 20 s check: active 1 s ago
    expect(close).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(20_000);
    expect(close).toHaveBeenCalledTimes(1);
    stop();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(close).toHaveBeenCalledTimes(1);
  });

  it('does nothing while no lock is open', async () => {
    const close = vi.fn(async () => undefined);
    startIdleLock(new EventTarget() as unknown as Window, 5000, () => false, close)();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(close).not.toHaveBeenCalled();
  });
});
