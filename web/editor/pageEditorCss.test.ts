import { expect, test } from 'vitest';
import { FONT_FAMILIES } from './fontFamilies';
import { HIGHLIGHT_COLORS } from './highlightPalette';
import { PAGE_EDITOR_CSS } from './pageEditorCss';

test('every family key shows in its stack and every highlight key in its colours in both themes', () => {
  for (const family of FONT_FAMILIES) expect(PAGE_EDITOR_CSS).toContain(`[data-font="${family.key}"] { font-family: ${family.stack}; }`);
  for (const colour of HIGHLIGHT_COLORS) {
    expect(PAGE_EDITOR_CSS).toContain(`.tiptap mark[data-hl="${colour.key}"] { background-color: ${colour.light.background}; color: ${colour.light.text}; }`);
    expect(PAGE_EDITOR_CSS).toContain(`:root[data-theme="dark"] .tiptap mark[data-hl="${colour.key}"] { background-color: ${colour.dark.background}; color: ${colour.dark.text}; }`);
  }
  // Keys this device does not know look like yellow.
  expect(PAGE_EDITOR_CSS).toContain('.tiptap mark { background-color: #fef08a; color: #1c1917; }');
});
