import type { Editor } from '@tiptap/core';
import { FONT_FAMILIES, FONT_SIZES, formatPoints, type ActiveFormat, type BlockKind } from '../../editor';
import { command, divider, type MenuEntry } from '../menu/menuTypes';

/** The toolbar's name of each block kind. */
export const BLOCK_NAMES: Record<BlockKind, string> = {
  paragraph: 'Normal metin',
  heading1: 'Başlık 1',
  heading2: 'Başlık 2',
  heading3: 'Başlık 3',
  quote: 'Alıntı',
};

/** Runs an editor command chain after giving the editor focus: every toolbar action does. */
export function focused(editor: Editor) {
  return editor.chain().focus();
}

export function blockMenu(editor: Editor, format: ActiveFormat): MenuEntry[] {
  const level = (n: 1 | 2 | 3) => command(BLOCK_NAMES[`heading${n}`], () => focused(editor).setHeading({ level: n }).run(), {
    checked: format.block === `heading${n}`,
  });
  return [
    command(BLOCK_NAMES.paragraph, () => focused(editor).setParagraph().run(), { checked: format.block === 'paragraph' }),
    level(1),
    level(2),
    level(3),
    divider,
    command(BLOCK_NAMES.quote, () => focused(editor).toggleBlockquote().run()),
  ];
}

export function fontMenu(editor: Editor, format: ActiveFormat): MenuEntry[] {
  return [
    command('Varsayılan', () => focused(editor).setFont({ family: null }).run(), { checked: format.fontFamily === null }),
    divider,
    ...FONT_FAMILIES.map((family) =>
      command(family.name, () => focused(editor).setFont({ family: family.key }).run(), {
        font: family.stack,
        // Caveat's letters are small beside the other faces' at one size.
        fontScale: family.key === 'hand' ? 1.35 : undefined,
        checked: format.fontFamily === family.key,
      }),
    ),
  ];
}

export function sizeMenu(editor: Editor, format: ActiveFormat): MenuEntry[] {
  return [
    command('Varsayılan', () => focused(editor).setFont({ size: null }).run(), { checked: format.fontSize === null }),
    divider,
    ...FONT_SIZES.map((size) =>
      command(formatPoints(size), () => focused(editor).setFont({ size }).run(), { checked: format.fontSize === size }),
    ),
  ];
}
