/** The clock a {@link SliceRunner} reads and how it lets the page breathe between slices. */
export interface SliceClock {
  /** Milliseconds from any fixed start. */
  now(): number;
  /** Resolves once the page had its turn (input, rendering): the next slice may begin. */
  pause(): Promise<void>;
}

/** How long one slice of background work may hold the thread. */
export const SLICE_BUDGET_MS = 8;
/**
 * How much of the slowest rate seen is still expected of the next job, each time a job ends: one
 * slow job makes the next few wait for a slice of their own, not all of them.
 */
const EXPECTATION_DECAY = 0.98;

/**
 * Runs background jobs one at a time in slices that hold the thread at most `budgetMs`. Each job
 * comes with its size (the bytes of a page, say), and its time is expected from the slowest time
 * per unit of size seen lately: before a job the runner waits for the next slice when the job
 * would not fit in what is left of this one. So a page much larger than those before it starts a
 * slice of its own. The first job of a slice always runs, so a single job longer than the budget
 * still gets done, alone.
 *
 * A job's time is counted from its start to its end, so a job must not wait for anything but
 * itself (no storage read, no timer): whatever it awaits counts as holding the thread.
 */
export class SliceRunner {
  private sliceStart: number;
  private jobsInSlice = 0;
  /** Expected milliseconds per unit of size. */
  private rate = 0;

  constructor(
    private readonly clock: SliceClock,
    private readonly budgetMs = SLICE_BUDGET_MS,
  ) {
    this.sliceStart = clock.now();
  }

  /**
   * Runs `job`, of `size` units (any positive measure that its time grows with), in this slice
   * when it should fit, else in the next; answers its result or failure.
   */
  async run<T>(job: () => T | Promise<T>, size = 1): Promise<T> {
    const expected = this.rate * size;
    if (this.jobsInSlice > 0 && this.clock.now() - this.sliceStart + expected > this.budgetMs) await this.nextSlice();
    else if (this.jobsInSlice === 0) this.sliceStart = this.clock.now();
    const started = this.clock.now();
    this.jobsInSlice++;
    try {
      return await job();
    } finally {
      this.rate = Math.max((this.clock.now() - started) / Math.max(size, 1e-9), this.rate * EXPECTATION_DECAY);
    }
  }

  /** Ends the slice: whatever comes next starts after a pause (work waited for something else). */
  async nextSlice(): Promise<void> {
    this.jobsInSlice = 0;
    await this.clock.pause();
    this.sliceStart = this.clock.now();
  }

  /** Forgets the slice under way without pausing: the thread was let go meanwhile (the work waited for a read). */
  released(): void {
    this.jobsInSlice = 0;
  }
}
