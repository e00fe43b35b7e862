/** Longest stretch of work between two returns to the event loop, in milliseconds. */
export const SLICE_MS = 25;

/**
 * Splits long synchronous work into slices: the worker calls {@link pause} between small steps,
 * which returns to the event loop once the current slice has run for `sliceMs`, so that typing,
 * painting and the progress line go on while a large backup is built or read.
 */
export class EventLoopSlicer {
  private started = performance.now();

  constructor(private readonly sliceMs = SLICE_MS) {}

  async pause(): Promise<void> {
    if (performance.now() - this.started < this.sliceMs) return;
    await new Promise<void>((resolve) => setTimeout(resolve, 0));
    this.started = performance.now();
  }
}
