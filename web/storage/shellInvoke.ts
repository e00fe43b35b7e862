/** Options of a bridge call; raw-body commands carry their arguments as request headers. */
export interface InvokeOptions {
  headers?: Record<string, string>;
}

/**
 * The shell's bridge as the page sees it: a JSON answer, or an `ArrayBuffer` for a raw answer; a
 * failure rejects with the shell's text.
 */
export type ShellInvoke = (
  command: string,
  args?: Record<string, unknown> | ArrayBuffer | Uint8Array | number[],
  options?: InvokeOptions,
) => Promise<unknown>;

declare global {
  interface Window {
    __kavrakInvoke?: ShellInvoke;
  }
}

/** The bridge's invoke function, or null when the page does not run inside the shell. */
export function shellInvoke(): ShellInvoke | null {
  const invoke = (globalThis as { __kavrakInvoke?: unknown }).__kavrakInvoke;
  return typeof invoke === 'function' ? (invoke as ShellInvoke) : null;
}
