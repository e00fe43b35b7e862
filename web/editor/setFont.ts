import type { Command, Transaction } from '@tiptap/pm/state';
import type { MarkType } from '@tiptap/pm/model';
import { validFontFamily, validFontSize } from './fontFamilies';

/** What a `setFont` call changes: only the keys present change; null (or an invalid value) means back to the default. */
export interface FontChange {
  family?: unknown;
  size?: unknown;
}

/** The attributes of a `font` mark. */
export interface FontAttrs {
  family: string | null;
  size: number | null;
}

function overlay(existing: FontAttrs | null, change: FontChange): FontAttrs {
  return {
    family: 'family' in change ? validFontFamily(change.family) : (existing?.family ?? null),
    size: 'size' in change ? validFontSize(change.size) : (existing?.size ?? null),
  };
}

function fontOf(marks: readonly { type: MarkType; attrs: Record<string, unknown> }[], type: MarkType): FontAttrs | null {
  const mark = marks.find((candidate) => candidate.type === type);
  return mark ? { family: validFontFamily(mark.attrs.family), size: validFontSize(mark.attrs.size) } : null;
}

const isSet = (attrs: FontAttrs) => attrs.family !== null || attrs.size !== null;

/**
 * Applies `change` to the `font` mark in `tr`. With an empty selection it sets (or, when neither
 * family nor size remains, drops) the stored mark for the next typed text; with a selection it
 * rewrites every selected text run's own `font` mark, so changing the size keeps each run's family
 * and vice versa. Answers false where the mark is not allowed (a code block) or unknown.
 */
export function applyFont(tr: Transaction, change: FontChange): boolean {
  const type = tr.doc.type.schema.marks.font;
  if (!type) return false;
  const { selection } = tr;
  if (selection.empty) {
    const $from = selection.$from;
    if (!$from.parent.type.allowsMarkType(type)) return false;
    const next = overlay(fontOf(tr.storedMarks ?? $from.marks(), type), change);
    if (isSet(next)) tr.addStoredMark(type.create(next));
    else tr.removeStoredMark(type);
    return true;
  }
  const edits: { from: number; to: number; attrs: FontAttrs }[] = [];
  for (const range of selection.ranges) {
    const from = range.$from.pos;
    const to = range.$to.pos;
    tr.doc.nodesBetween(from, to, (node, pos) => {
      if (!node.isText) return true;
      edits.push({ from: Math.max(pos, from), to: Math.min(pos + node.nodeSize, to), attrs: overlay(fontOf(node.marks, type), change) });
      return false;
    });
  }
  // Mark steps keep positions, so the collected ranges stay valid while they are applied.
  for (const edit of edits) {
    if (isSet(edit.attrs)) tr.addMark(edit.from, edit.to, type.create(edit.attrs));
    else tr.removeMark(edit.from, edit.to, type);
  }
  return true;
}

/** `setFont` as a ProseMirror command. */
export function setFont(change: FontChange): Command {
  return (state, dispatch) => {
    const tr = state.tr;
    if (!applyFont(tr, change)) return false;
    dispatch?.(tr.scrollIntoView());
    return true;
  };
}
