// Where one keystroke's time goes on a 100 KiB page in the real program. The editor's
// dispatch, its plugins' state updates, decorations and views, the editor's events, the view's
// scroll to the selection and the layout it forces are each timed inside the page; the rest of a
// key's work is timed as phases from its keydown: the input events until the editor reads the
// typed text, the dispatch, what runs after it before the next task (the screens' updates), and
// the layout left for the frame. This webview's clock counts whole milliseconds, so each figure
// is a mean over the keys (the rounding averages out), with the median beside it. Reads
// VELINTO_BENCH_KEYSTROKES (keys typed) and VELINTO_BENCH_BLOCK_LINES (the page's paragraph length, see bigPage.ts).
import { By, type WebDriver } from 'selenium-webdriver';
import { it } from 'vitest';
import { Sandbox, startApp } from '../tests/e2e/harness';
import { openBig, prepareBigPage, PAGE_BYTES, until } from './bigPage';
import { mean, median } from './processTree';

const KEYSTROKES = Number(process.env.VELINTO_BENCH_KEYSTROKES ?? 200);

/** Puts timers around the editor's parts; every key's figures are pushed to `window.__profile`. */
const INSTRUMENT = `
  const dom = document.querySelector('.editor-host .tiptap');
  const editor = dom.editor;
  const view = editor.view;
  window.__profile = [];
  let current = null;
  const add = (name, ms) => { if (current) current[name] = (current[name] ?? 0) + ms; };
  const wrap = (owner, key, name) => {
    const inner = owner[key];
    if (typeof inner !== 'function') return;
    owner[key] = function (...args) {
      const start = performance.now();
      try { return inner.apply(this, args); } finally { add(name, performance.now() - start); }
    };
  };
  const pluginName = (plugin) => plugin.key.replace(/\\$\\d*$/, '');
  for (const plugin of view.state.plugins)
    for (const prop of Object.keys(plugin.props)) wrap(plugin.props, prop, 'prop ' + pluginName(plugin) + '.' + prop);
  for (const field of view.state.config.fields) wrap(field, 'apply', 'apply ' + field.name.replace(/\\$\\d*$/, ''));
  const withViews = view.state.plugins.filter((plugin) => plugin.spec.view);
  view.pluginViews.forEach((pluginView, i) => wrap(pluginView, 'update', 'view ' + (withViews[i] ? pluginName(withViews[i]) : i)));
  wrap(view, 'scrollToSelection', 'scrollToSelection');
  wrap(view.docView, 'update', 'docView.update');
  for (const name of ['collapse', 'extend', 'setBaseAndExtent', 'addRange', 'removeAllRanges', 'getRangeAt'])
    wrap(Selection.prototype, name, 'Selection.' + name);
  wrap(view, 'domSelectionRange', 'domSelectionRange');
  // The editor reads typed text when the DOM observer flushes: the time until then is the webview's own typing.
  const flush = view.domObserver.flush;
  view.domObserver.flush = function (...args) {
    if (current && current.toFlush === undefined) current.toFlush = performance.now() - current.keydown;
    const start = performance.now();
    try { return flush.apply(this, args); } finally { add('domObserver.flush', performance.now() - start); }
  };
  for (const type of ['keypress', 'beforeinput', 'input'])
    document.addEventListener(type, () => { if (current && current['to ' + type] === undefined) current['to ' + type] = performance.now() - current.keydown; }, true);
  wrap(view, 'updateState', 'updateState');
  wrap(Object.getPrototypeOf(view.state), 'applyTransaction', 'state.applyTransaction');
  const emit = editor.emit;
  editor.emit = function (event, ...args) {
    const start = performance.now();
    try { return emit.call(this, event, ...args); } finally { add('event ' + event, performance.now() - start); }
  };
  const dispatch = view.dispatch;
  view.dispatch = function (tr) {
    const start = performance.now();
    if (current && current.toDispatch === undefined) current.toDispatch = start - current.keydown;
    try { return dispatch.call(this, tr); } finally {
      const end = performance.now();
      add('dispatch', end - start);
      if (current && current.dispatchEnd === undefined) {
        current.dispatchEnd = end;
        const key = current;
        // Microtasks queued during the dispatch (the screens' renders) run before this one's task ends.
        queueMicrotask(() => queueMicrotask(() => {
          key.afterDispatch = performance.now() - key.dispatchEnd;
          const layoutStart = performance.now();
          void dom.offsetHeight;
          key.layoutAfter = performance.now() - layoutStart;
        }));
      }
    }
  };
  document.addEventListener('keydown', (event) => {
    const key = { keydown: event.timeStamp, handlersStart: performance.now() - event.timeStamp };
    current = key;
    requestAnimationFrame(() => {
      const start = performance.now();
      key.toFrame = start - key.keydown;
      void dom.offsetHeight;
      key.layoutAtFrame = performance.now() - start;
      const after = new MessageChannel();
      after.port1.onmessage = () => {
        key.drawn = performance.now() - key.keydown;
        if (current === key) current = null;
        window.__profile.push(key);
      };
      after.port2.postMessage(0);
    });
  }, true);
`;

async function typeKeys(driver: WebDriver, count: number): Promise<Record<string, number>[]> {
  const editor = await driver.findElement(By.css('.editor-host .tiptap'));
  for (let i = 0; i < count; i++) await editor.sendKeys('abcçdefgğhı'[i % 11]);
  await until(async () => ((await driver.executeScript('return window.__profile.length')) as number) >= count);
  return (await driver.executeScript('return window.__profile')) as Record<string, number>[];
}

it(`where a keystroke's time goes on a ${PAGE_BYTES / 1024} KiB page, ${KEYSTROKES} keys`, { timeout: 600_000 }, async () => {
  const sandbox = new Sandbox();
  const app = await startApp(sandbox);
  try {
    await prepareBigPage(app.driver);
    await openBig(app.driver);
    await app.driver.executeScript(`document.querySelector('.editor-host .tiptap').editor.commands.focus('end')`);
    await app.driver.executeScript(INSTRUMENT);
    await typeKeys(app.driver, 20);
    await app.driver.executeScript('window.__profile = []');
    const keys = await typeKeys(app.driver, KEYSTROKES);
    const names = [...new Set(keys.flatMap((k) => Object.keys(k)))].filter((n) => !['keydown', 'dispatchEnd'].includes(n));
    const rows = names
      .map((name) => {
        const values = keys.map((k) => k[name] ?? 0);
        return { name, mean: mean(values), median: median(values), max: Math.max(...values) };
      })
      .filter((row) => row.max > 0)
      .sort((a, b) => b.mean - a.mean);
    console.log(
      [`a keystroke on a ${PAGE_BYTES / 1024} KiB page, ${keys.length} keys, mean (median, max) in ms:`, ...rows.map((r) => `  ${r.name}: ${r.mean.toFixed(2)} (${r.median.toFixed(0)}, ${r.max.toFixed(0)})`)].join('\n'),
    );
  } finally {
    await app.stop();
    sandbox.remove();
  }
});
