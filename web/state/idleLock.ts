/** How often the idle check runs. */
export const IDLE_CHECK_MS = 20_000;
/** Idle time after which open locked sections close, unless the page address says otherwise. */
export const DEFAULT_IDLE_LIMIT_MS = 900_000;

/** The idle limit: `kilitSuresi` seconds from the page's query when finite and at least 5, else 15 minutes. */
export function idleLimitMs(search: string): number {
  const value = new URLSearchParams(search).get('kilitSuresi');
  const seconds = value === null || value.trim() === '' ? NaN : Number(value);
  return Number.isFinite(seconds) && seconds >= 5 ? seconds * 1000 : DEFAULT_IDLE_LIMIT_MS;
}

/**
 * Closes open locks after a time without user activity (pointer, key or wheel anywhere in the
 * window, seen in the capture phase). Answers the function that stops it.
 */
export function startIdleLock(
  target: Pick<Window, 'addEventListener' | 'removeEventListener'>,
  limitMs: number,
  hasOpenLock: () => boolean,
  closeAllLocks: () => Promise<void>,
  now: () => number = Date.now,
): () => void {
  let lastActivity = now();
  const touch = () => {
    lastActivity = now();
  };
  const events = ['pointerdown', 'keydown', 'wheel'] as const;
  for (const event of events) target.addEventListener(event, touch, { capture: true, passive: true });
  const timer = setInterval(() => {
    if (now() - lastActivity >= limitMs && hasOpenLock()) void closeAllLocks().catch(() => undefined);
  }, IDLE_CHECK_MS);
  return () => {
    clearInterval(timer);
    for (const event of events) target.removeEventListener(event, touch, { capture: true });
  };
}
