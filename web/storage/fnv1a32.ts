const OFFSET_BASIS = 0x811c9dc5;
const PRIME = 0x01000193;

/** 32-bit FNV-1a of the first `n` bytes of `bytes`, as an unsigned number. */
export function fnv1a32(bytes: Uint8Array, n: number = bytes.length): number {
  let hash = OFFSET_BASIS;
  for (let i = 0; i < n; i++) hash = Math.imul(hash ^ bytes[i], PRIME);
  return hash >>> 0;
}
