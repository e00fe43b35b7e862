import { Highlight } from '@tiptap/extension-highlight';
import { DEFAULT_HIGHLIGHT, highlightColorOf } from './highlightPalette';

/**
 * The `highlight` mark with several colours: attribute `color` (default "yellow"), HTML form
 * `<mark data-hl="<colour key>">`. Colours are keys, not CSS values, so the theme decides how
 * each one looks and unknown keys from other devices survive untouched.
 */
export const PageHighlight = Highlight.extend({
  addAttributes() {
    return {
      color: {
        default: DEFAULT_HIGHLIGHT,
        parseHTML: (element: HTMLElement) => element.getAttribute('data-hl') || DEFAULT_HIGHLIGHT,
        renderHTML: (attributes: { color?: unknown }) => ({ 'data-hl': highlightColorOf(attributes) }),
      },
    };
  },
}).configure({ multicolor: true });
