import type { Editor } from '@tiptap/core';
import { NodeSelection } from '@tiptap/pm/state';
import { validFontFamily, validFontSize } from './fontFamilies';
import { highlightColorOf } from './highlightPalette';

/** The kind of block at the selection, as the toolbar names it. */
export type BlockKind = 'heading1' | 'heading2' | 'heading3' | 'quote' | 'paragraph';

/** What the toolbar shows as active at the selection. */
export interface ActiveFormat {
  block: BlockKind;
  bold: boolean;
  italic: boolean;
  underline: boolean;
  bulletList: boolean;
  orderedList: boolean;
  taskList: boolean;
  codeBlock: boolean;
  table: boolean;
  /** The active highlight colour, or null without a highlight. */
  highlight: string | null;
  /** The `font` mark's family and size at the selection (null when not set). */
  fontFamily: string | null;
  fontSize: number | null;
  /** The `src` of the selected image when it is a drawing, else null. */
  drawingSrc: string | null;
}

/** Nominal size in points of each block kind, shown when no `font` size applies. */
export const NOMINAL_BLOCK_SIZE: Readonly<Record<BlockKind, number>> = { paragraph: 11, heading1: 16, heading2: 13, heading3: 11, quote: 11 };

/** A size in points as the toolbar writes it, with a decimal comma. */
export function formatPoints(size: number): string {
  return String(size).replace('.', ',');
}

function blockKind(editor: Editor): BlockKind {
  for (const level of [1, 2, 3] as const) if (editor.isActive('heading', { level })) return `heading${level}`;
  return editor.isActive('blockquote') ? 'quote' : 'paragraph';
}

/** Reads the toolbar's active state from the editor. */
export function activeFormat(editor: Editor): ActiveFormat {
  const font = editor.getAttributes('font');
  const { selection } = editor.state;
  const image = selection instanceof NodeSelection && selection.node.type.name === 'image' ? selection.node : null;
  return {
    block: blockKind(editor),
    bold: editor.isActive('bold'),
    italic: editor.isActive('italic'),
    underline: editor.isActive('underline'),
    bulletList: editor.isActive('bulletList'),
    orderedList: editor.isActive('orderedList'),
    taskList: editor.isActive('taskList'),
    codeBlock: editor.isActive('codeBlock'),
    table: editor.isActive('table'),
    highlight: editor.isActive('highlight') ? highlightColorOf(editor.getAttributes('highlight')) : null,
    fontFamily: validFontFamily(font.family),
    fontSize: validFontSize(font.size),
    drawingSrc: image?.attrs.drawing && typeof image.attrs.src === 'string' ? image.attrs.src : null,
  };
}
