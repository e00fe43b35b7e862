/**
 * The longest a slice of background work waits for the page to go idle: a page that is never
 * quite idle (an animation, a busy poll) must still see the work done.
 */
const IDLE_TIMEOUT_MS = 100;
/** Without idle callbacks, the gap left between slices for input and rendering. */
const GAP_MS = 16;

/**
 * Resolves when the page is next idle (or after a short gap where idle callbacks are missing),
 * so that background work runs in slices between the user's input and the screen's updates.
 */
export function idlePause(): Promise<void> {
  return new Promise((resolve) => {
    if (typeof globalThis.requestIdleCallback === 'function') globalThis.requestIdleCallback(() => resolve(), { timeout: IDLE_TIMEOUT_MS });
    else setTimeout(resolve, GAP_MS);
  });
}
