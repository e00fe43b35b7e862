import type { Transaction } from '@tiptap/pm/state';

/**
 * The ranges of `tr.doc` that the transaction's steps wrote, each mapped to the end of the
 * transaction: what their step maps replaced, and the spans whose marks they changed (a mark
 * step maps no position).
 */
export function changedRanges(tr: Transaction): [number, number][] {
  const ranges: [number, number][] = [];
  tr.steps.forEach((step, i) => {
    const after = tr.mapping.slice(i + 1);
    let moved = false;
    tr.mapping.maps[i].forEach((_oldStart, _oldEnd, newStart, newEnd) => {
      moved = true;
      ranges.push([after.map(newStart, -1), after.map(newEnd, 1)]);
    });
    // A step that moves nothing (a mark step) has its span in the document it applied to, which it left the same size.
    const { from, to } = step as { from?: unknown; to?: unknown };
    if (!moved && typeof from === 'number' && typeof to === 'number') ranges.push([after.map(from, 1), after.map(to, -1)]);
  });
  return ranges;
}
