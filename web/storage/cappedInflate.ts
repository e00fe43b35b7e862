import { Inflate, Unzlib } from 'fflate';

/**
 * Compressed bytes handed to the inflater in one step. Deflate expands at most about 1032 times,
 * so one step yields at most some 16 MiB before the cap is checked again.
 */
const STEP = 16 * 1024;

/** What inflating with a cap gave: the bytes, or why there are none. */
export type CappedInflate = { bytes: Uint8Array } | { failure: 'over-cap' | 'broken' };

/**
 * Inflates deflate data (raw as in a zip entry, or in a zlib wrapper), stopping as soon as the
 * output passes `cap` bytes; a bomb thus costs at most the cap plus one step, never what it
 * expands to.
 */
export function inflateCapped(data: Uint8Array, cap: number, wrapper: 'raw' | 'zlib' = 'raw'): CappedInflate {
  const chunks: Uint8Array[] = [];
  let total = 0;
  let over = false;
  const take = (chunk: Uint8Array) => {
    total += chunk.length;
    if (total > cap) over = true;
    else chunks.push(chunk);
  };
  const inflater = wrapper === 'zlib' ? new Unzlib(take) : new Inflate(take);
  try {
    for (let at = 0; ; at += STEP) {
      const end = Math.min(at + STEP, data.length);
      inflater.push(data.subarray(at, end), end === data.length);
      if (over) return { failure: 'over-cap' };
      if (end === data.length) break;
    }
  } catch {
    return { failure: 'broken' };
  }
  if (chunks.length === 1) return { bytes: chunks[0] };
  const bytes = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return { bytes };
}
