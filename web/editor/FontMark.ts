import { Mark } from '@tiptap/core';
import { validFontFamily, validFontSize } from './fontFamilies';
import { lineSizePlugin } from './lineSizeDecoration';
import { applyFont, type FontChange } from './setFont';

declare module '@tiptap/core' {
  interface Commands<ReturnType> {
    font: {
      /** Changes the family and/or size of the `font` mark at the selection (see {@link applyFont}). */
      setFont: (change: FontChange) => ReturnType;
    };
  }
}

/**
 * The `font` mark: attributes `family` (a key of the family table, or null) and `size` (points,
 * 6–96 in half points, or null). HTML form `<span data-font="<key>" data-size="<size>"
 * style="font-size: <size>pt">`; values read from HTML or from other devices are validated before
 * they reach the page or a style attribute. Carries the `satirBoyutu` line-size decoration.
 */
export const FontMark = Mark.create({
  name: 'font',

  addAttributes() {
    return {
      family: {
        default: null,
        parseHTML: (element: HTMLElement) => validFontFamily(element.getAttribute('data-font')),
        renderHTML: (attributes: { family?: unknown }) => {
          const family = validFontFamily(attributes.family);
          return family ? { 'data-font': family } : {};
        },
      },
      size: {
        default: null,
        parseHTML: (element: HTMLElement) => validFontSize(element.getAttribute('data-size')),
        renderHTML: (attributes: { size?: unknown }) => {
          const size = validFontSize(attributes.size);
          return size === null ? {} : { 'data-size': String(size), style: `font-size: ${size}pt` };
        },
      },
    };
  },

  parseHTML() {
    // A span whose values are all invalid would only leave an empty mark behind.
    const meaningful = (element: HTMLElement) =>
      validFontFamily(element.getAttribute('data-font')) !== null || validFontSize(element.getAttribute('data-size')) !== null ? null : false;
    return [
      { tag: 'span[data-font]', getAttrs: meaningful },
      { tag: 'span[data-size]', getAttrs: meaningful },
    ];
  },

  renderHTML({ HTMLAttributes }) {
    return ['span', HTMLAttributes, 0];
  },

  addCommands() {
    return {
      setFont:
        (change: FontChange) =>
        ({ tr }) =>
          applyFont(tr, change),
    };
  },

  addProseMirrorPlugins() {
    return [lineSizePlugin()];
  },
});
