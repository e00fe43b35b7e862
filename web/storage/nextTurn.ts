/**
 * Resolves at the page's next turn: once the input, timers and rendering already waiting have
 * run, without the minimum delay timers get. Background work that yields this way between short
 * slices keeps the page responsive while it still gets most of an otherwise idle thread.
 */
export function nextTurn(): Promise<void> {
  if (typeof MessageChannel === 'undefined') return new Promise((resolve) => setTimeout(resolve, 0));
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}
