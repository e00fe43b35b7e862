import { idlePause } from '../../storage/idlePause';

/** The host attribute set once every block of the page text is kept laid out. */
export const LAID_OUT_ATTRIBUTE = 'data-blocks-laid-out';

/** Resolves after the next frame has been drawn. */
function afterNextFrame(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
}

/**
 * Lays out every block of the page text in `host` for good, once the page has been drawn and the
 * webview is next idle. Opening skips the blocks out of sight (`content-visibility: auto`), which
 * keeps opening a long page short; but in this webview every later layout of a page with skipped
 * blocks costs more than one of a page laid out whole, and each keystroke lays the page out: typing
 * is cheaper once all are laid out. Laying them out costs one layout of the whole page, in idle
 * time, forced at once so that it does not fall into the next keystroke's frame. (Growing the laid
 * out part in slices through a style rule costs about as much per slice: the webview lays the
 * whole page out again after every change of the rule.) Answers the function that stops it and
 * lets the blocks be skipped again, as for an editor leaving `host`: put into a document again,
 * the text is then skipped out of sight at first.
 */
export function layOutBlocksWhenIdle(host: HTMLElement, text: HTMLElement): () => void {
  let stopped = false;
  void (async () => {
    await afterNextFrame();
    await idlePause();
    if (stopped || !text.isConnected) return;
    host.setAttribute(LAID_OUT_ATTRIBUTE, 'all');
    void text.offsetHeight;
  })();
  return () => {
    stopped = true;
    host.removeAttribute(LAID_OUT_ATTRIBUTE);
  };
}
