import { describe, expect, it } from 'vitest';
import { SliceRunner, type SliceClock } from './SliceRunner';

/** A clock that moves only when a job says it took time; records every slice's span of held time. */
class FakeClock implements SliceClock {
  time = 0;
  pauses = 0;
  /** Held time of each slice, closed by a pause. */
  readonly slices: number[] = [0];

  now(): number {
    return this.time;
  }

  async pause(): Promise<void> {
    this.pauses++;
    // Time passes while the page has its turn; it is not held by the work.
    this.time += 50;
    this.slices.push(0);
  }

  /** A job that holds the thread for `ms`. */
  job(ms: number): () => number {
    return () => {
      this.time += ms;
      this.slices[this.slices.length - 1] += ms;
      return ms;
    };
  }
}

/** Runs jobs whose time is their size (in bytes, 10 KiB a millisecond) with some spread. */
async function runAll(clock: FakeClock, runner: SliceRunner, costs: number[]): Promise<void> {
  for (const [i, cost] of costs.entries()) await runner.run(clock.job(cost), (cost * 10_240) / [1, 0.9, 1.1][i % 3]);
}

describe('SliceRunner', () => {
  it.each([
    ['even small jobs', Array.from({ length: 200 }, () => 0.7)],
    ['jobs of varied cost', Array.from({ length: 300 }, (_, i) => [0.2, 1.5, 3, 0.4, 2.2, 7.9][i % 6])],
    ['costs that grow', Array.from({ length: 60 }, (_, i) => i / 8)],
  ])('never holds the thread over the budget with %s', async (_name, costs) => {
    const clock = new FakeClock();
    const runner = new SliceRunner(clock, 8);
    await runAll(clock, runner, costs);
    expect(Math.max(...clock.slices)).toBeLessThanOrEqual(8);
    // And it does not pause needlessly: slices are filled to about the budget.
    const total = costs.reduce((sum, cost) => sum + cost, 0);
    expect(clock.slices.length).toBeLessThan((total / 8) * 2 + 2);
  });

  it('gives a job larger than the budget a slice of its own, foreseen by its size, and recovers after it', async () => {
    const clock = new FakeClock();
    const runner = new SliceRunner(clock, 8);
    await runAll(clock, runner, [1, 1, 30, 1, 1]);
    // The large job starts a slice of its own, though no job so long came before it.
    expect(clock.slices).toContain(30);
    expect(clock.slices.filter((held) => held > 8)).toEqual([30]);
    // Long after it, small jobs share slices again.
    const before = clock.pauses;
    await runAll(clock, runner, Array.from({ length: 80 }, () => 1));
    expect(clock.pauses - before).toBeLessThan(30);
  });

  it('does not count time the work spent waiting once it says it let the thread go', async () => {
    const clock = new FakeClock();
    const runner = new SliceRunner(clock, 8);
    for (let i = 0; i < 20; i++) {
      await runner.run(clock.job(2));
      // A read that was not in yet: the thread went to the page meanwhile.
      clock.time += 40;
      runner.released();
    }
    expect(clock.pauses).toBe(0);
  });

  it('answers the job result and passes a failure on without stopping later jobs', async () => {
    const clock = new FakeClock();
    const runner = new SliceRunner(clock, 8);
    await expect(
      runner.run(() => {
        throw new Error('bozuk');
      }),
    ).rejects.toThrow('bozuk');
    await expect(runner.run(clock.job(3))).resolves.toBe(3);
  });
});
