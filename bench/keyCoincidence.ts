// What else ran around each keystroke, to tell why the slow keys are slow. The page script
// records, with their start times: timer and idle callbacks (with their delay and the start of
// their source, which names the work in the packed program), changes of the document outside the
// editor (the screens' commits: status bar, tree, toolbar), the whole-text layout being switched
// on, and gaps between animation frames. A slow key that coincides with none of them waited for
// something unmarked: the editor's own work, or garbage collection.

/** Starts recording into `window.__coincidences`; run it in the page before typing. */
export const RECORD_COINCIDENCES = `
  const events = (window.__coincidences = []);
  const label = (fn) => String(fn).replace(/\\s+/g, ' ').slice(0, 60);
  const timed = (what, fn) => function (...args) {
    const at = performance.now();
    try { return fn.apply(this, args); } finally { events.push({ what, at, ms: performance.now() - at }); }
  };
  const setTimeoutInner = window.setTimeout;
  window.setTimeout = function (fn, delay, ...rest) {
    if (typeof fn !== 'function') return setTimeoutInner.call(window, fn, delay, ...rest);
    return setTimeoutInner.call(window, timed('timer ' + (delay ?? 0) + ' ms: ' + label(fn), fn), delay, ...rest);
  };
  if (typeof window.requestIdleCallback === 'function') {
    const idleInner = window.requestIdleCallback;
    window.requestIdleCallback = function (fn, options) { return idleInner.call(window, timed('idle: ' + label(fn), fn), options); };
  }
  const editorDom = document.querySelector('.editor-host .tiptap');
  new MutationObserver((records) => {
    const at = performance.now();
    const places = new Set();
    for (const record of records) {
      const target = record.target.nodeType === 1 ? record.target : record.target.parentElement;
      if (!target || editorDom.contains(target)) continue;
      if (record.type === 'attributes' && record.attributeName === 'data-blocks-laid-out') { places.add('whole-text layout switched on'); continue; }
      const place = target.closest('[class]');
      places.add('commit in .' + (place ? String(place.className).split(' ')[0] : target.tagName.toLowerCase()) + (place?.closest('.statusbar') ? ' "' + place.textContent.trim().slice(0, 30) + '"' : ''));
    }
    for (const what of places) events.push({ what, at, ms: 0 });
  }).observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
  let lastFrame = performance.now();
  const frame = (now) => {
    const t = performance.now();
    if (t - lastFrame > 40) events.push({ what: 'no frame for ' + (t - lastFrame).toFixed(0) + ' ms', at: lastFrame, ms: t - lastFrame });
    lastFrame = t;
    if (!window.__coincidencesStopped) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
`;

/** One thing the page recorded: what ran, when it started (page clock) and for how long its own call ran. */
export interface Coincidence {
  what: string;
  at: number;
  ms: number;
}

/** A key's start (its keydown's time, page clock) and its work time from there. */
export interface TimedKey {
  start: number;
  processed: number;
}

/**
 * For every key whose work took longer than `overMs`, what ran from `beforeMs` before its keydown
 * to the end of its work, one line per key; and how many of those keys coincided with each kind.
 */
export function describeSlowKeys(keys: TimedKey[], events: Coincidence[], overMs = 16, beforeMs = 20): string[] {
  const slow = keys.filter((k) => k.processed > overMs);
  const kinds = new Map<string, number>();
  const lines = slow.map((key) => {
    const near = events.filter((e) => e.at + e.ms >= key.start - beforeMs && e.at <= key.start + key.processed);
    const names = [...new Set(near.map((e) => `${e.what}${e.ms >= 1 ? ` (${e.ms.toFixed(0)} ms)` : ''} at ${(e.at - key.start).toFixed(0)}`))];
    for (const kind of new Set(near.map((e) => kindOf(e.what)))) kinds.set(kind, (kinds.get(kind) ?? 0) + 1);
    if (near.length === 0) kinds.set('nothing marked', (kinds.get('nothing marked') ?? 0) + 1);
    return `    ${key.processed.toFixed(0)} ms: ${names.length ? names.join('; ') : 'nothing marked'}`;
  });
  const summary = [...kinds].sort((a, b) => b[1] - a[1]).map(([kind, n]) => `${kind} ${n}`).join(', ');
  return [`  keys over ${overMs} ms: ${slow.length} of ${keys.length}${slow.length ? `; coincided with: ${summary}` : ''}`, ...lines];
}

const kindOf = (what: string) => what.replace(/ \(.*$/, '').replace(/ for \d+ ms$/, '').replace(/"[^"]*"/, '').slice(0, 50);
