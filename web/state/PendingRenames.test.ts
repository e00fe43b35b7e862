import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PendingRenames } from './PendingRenames';

describe('PendingRenames', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('sends one request with the last title 450 ms after three quick renames', async () => {
    const sent: [string, string][] = [];
    const renames = new PendingRenames(async (id, title) => void sent.push([id, title]));
    renames.schedule('p', 'a');
    await vi.advanceTimersByTimeAsync(200);
    renames.schedule('p', 'ab');
    await vi.advanceTimersByTimeAsync(200);
    renames.schedule('p', 'abc');
    expect(renames.titleOf('p')).toBe('abc');
    await vi.advanceTimersByTimeAsync(449);
    expect(sent).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(sent).toEqual([['p', 'abc']]);
    expect(renames.size).toBe(0);
  });

  it('flush sends everything at once, and the timer then sends nothing more', async () => {
    const sent: string[] = [];
    const renames = new PendingRenames(async (id) => void sent.push(id));
    renames.schedule('a', 'x');
    renames.schedule('b', 'y');
    await renames.flush();
    expect(sent.sort()).toEqual(['a', 'b']);
    await vi.advanceTimersByTimeAsync(1000);
    expect(sent).toHaveLength(2);
  });
});
