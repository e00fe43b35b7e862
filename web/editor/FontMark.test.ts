// @vitest-environment jsdom
import type { Editor, JSONContent } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';
import { describe, expect, test } from 'vitest';
import type { BlockDecorations } from './blockDecorations';
import { validFontFamily, validFontSize } from './fontFamilies';
import { lineSizeDecorations, lineSizeKey, numberLineHeight } from './lineSizeDecoration';
import { setFont } from './setFont';
import { docOf, pageEditors, paragraph } from './testing/pageEditorHarness';

const pages = pageEditors();

const pageWith = (...blocks: JSONContent[]) => pages.open(docOf(...blocks));

const sized = (text: string, attrs: { family?: string | null; size?: number | null }): JSONContent => ({
  type: 'text',
  text,
  marks: [{ type: 'font', attrs: { family: null, size: null, ...attrs } }],
});

function select(page: Editor, from: number, to: number = from): void {
  page.view.dispatch(page.state.tr.setSelection(TextSelection.create(page.state.doc, from, to)));
}

/** The `font` attributes of every text run of the first paragraph. */
function runs(page: Editor): [string, unknown][] {
  const out: [string, unknown][] = [];
  page.state.doc.firstChild!.forEach((node) => {
    const mark = node.marks.find((candidate) => candidate.type.name === 'font');
    out.push([node.text ?? '', mark ? { ...mark.attrs } : null]);
  });
  return out;
}

describe('font validation', () => {
  test.each([
    { value: 12.3, size: 12.5 },
    { value: 12.2, size: 12 },
    { value: 6, size: 6 },
    { value: 96, size: 96 },
    { value: 5, size: null },
    { value: 97, size: null },
    { value: 5.9, size: null },
    { value: '14', size: 14 },
    { value: '', size: null },
    { value: 'big', size: null },
    { value: Number.NaN, size: null },
    { value: Number.POSITIVE_INFINITY, size: null },
    { value: null, size: null },
  ])('size $value → $size', ({ value, size }) => {
    expect(validFontSize(value)).toBe(size);
  });

  test('only the ten family keys are families', () => {
    expect(validFontFamily('georgia')).toBe('georgia');
    expect(validFontFamily('hand')).toBe('hand');
    expect(validFontFamily('Georgia')).toBeNull();
    expect(validFontFamily('wingdings')).toBeNull();
    expect(validFontFamily(3)).toBeNull();
  });
});

describe('setFont', () => {
  test('on a selection: 12.3 stores 12.5, 5 or 97 removes the size, an unknown family removes the family', async () => {
    const page = await pageWith(paragraph('abcdef'));
    select(page, 1, 7);
    page.commands.setFont({ family: 'georgia', size: 12.3 });
    expect(runs(page)).toEqual([['abcdef', { family: 'georgia', size: 12.5 }]]);
    page.commands.setFont({ size: 97 });
    expect(runs(page)).toEqual([['abcdef', { family: 'georgia', size: null }]]);
    page.commands.setFont({ size: 14 });
    page.commands.setFont({ family: 'comic sans' });
    expect(runs(page)).toEqual([['abcdef', { family: null, size: 14 }]]);
    page.commands.setFont({ size: 5 });
    expect(runs(page)).toEqual([['abcdef', null]]);
  });

  test('changing one key keeps each run’s other key', async () => {
    const page = await pageWith(paragraph(sized('ab', { family: 'arial', size: 9 }), sized('cd', { family: 'times' }), 'ef'));
    select(page, 2, 6);
    page.commands.setFont({ size: 20 });
    expect(runs(page)).toEqual([
      ['a', { family: 'arial', size: 9 }],
      ['b', { family: 'arial', size: 20 }],
      ['cd', { family: 'times', size: 20 }],
      ['e', { family: null, size: 20 }],
      ['f', null],
    ]);
  });

  test('with an empty selection it sets the mark for the next typed text, from the marks at the cursor', async () => {
    const page = await pageWith(paragraph(sized('ab', { family: 'verdana' })));
    select(page, 3);
    page.commands.setFont({ size: 18 });
    page.commands.insertContent('X');
    expect(runs(page)).toEqual([
      ['ab', { family: 'verdana', size: null }],
      ['X', { family: 'verdana', size: 18 }],
    ]);
    page.commands.setFont({ family: null, size: null });
    page.commands.insertContent('Y');
    expect(runs(page).at(-1)).toEqual(['Y', null]);
  });

  test('refuses a code block and answers false without a font mark type', async () => {
    const page = await pageWith({ type: 'codeBlock', content: [{ type: 'text', text: 'code' }] });
    select(page, 2);
    expect(setFont({ size: 12 })(page.state)).toBe(false);
    select(page, 1, 5);
    page.commands.setFont({ size: 12 });
    expect(page.state.doc.firstChild!.firstChild!.marks).toEqual([]);
  });
});

describe('font HTML form', () => {
  test('writes data-font, data-size and the point size, and reads them back validated', async () => {
    const page = await pageWith(paragraph(sized('a', { family: 'consolas', size: 10.5 }), sized('b', { size: 8 })));
    expect(page.getHTML()).toBe('<p><span data-font="consolas" data-size="10.5" style="font-size: 10.5pt;">a</span><span data-size="8" style="font-size: 8pt;">b</span></p>');
    page.commands.setContent(
      '<p><span data-font="tahoma" data-size="30.2">x</span><span data-font="bogus" data-size="200">y</span><span data-size="13.7" data-font="nope">z</span></p>',
    );
    expect(runs(page)).toEqual([
      ['x', { family: 'tahoma', size: 30 }],
      ['y', null],
      ['z', { family: null, size: 13.5 }],
    ]);
  });
});

describe('line-size decoration', () => {
  const decorations = (page: Editor) =>
    lineSizeKey
      .getState(page.state)!
      .find()
      .map((decoration) => ({ from: decoration.from, attrs: (decoration as unknown as { type: { attrs: Record<string, string> } }).type.attrs }));

  test('a block all in 14 pt gets its size and --num-h 30px; mixed, unsized and code blocks get none', async () => {
    const page = await pageWith(
      paragraph(sized('big ', { size: 14 }), sized('also big', { size: 14, family: 'arial' })),
      paragraph(sized('big ', { size: 14 }), 'plain'),
      paragraph('plain'),
      paragraph(),
      { type: 'heading', attrs: { level: 2 }, content: [sized('half', { size: 10.5 })] },
      { type: 'codeBlock', content: [{ type: 'text', text: 'x' }] },
    );
    expect(numberLineHeight(14)).toBe(30);
    expect(decorations(page)).toEqual([
      { from: 0, attrs: { 'data-size': '14', style: 'font-size: 14pt; --num-h: 30px' } },
      { from: 34, attrs: { 'data-size': '10.5', style: `font-size: 10.5pt; --num-h: ${numberLineHeight(10.5)}px` } },
    ]);
    const first = page.view.dom.querySelector('p');
    expect(first?.getAttribute('data-size')).toBe('14');
    expect(first?.getAttribute('style')).toContain('--num-h: 30px');
  });

  // Each edit starts from: [14 pt "big"] [14 pt "big" + "plain"] [list: [12 pt "item"]] [code "x"] [10.5 pt "half"].
  test.each<[string, (page: Editor) => void]>([
    ['typing in a sized block', (page) => page.commands.insertContentAt(3, 'ab')],
    ['putting unsized text into a sized block', (page) => page.view.dispatch(page.state.tr.insert(3, page.state.schema.text('ab')))],
    ['splitting a sized block', (page) => page.chain().setTextSelection(3).splitBlock().run()],
    ['joining a mixed block onto a sized one', (page) => page.chain().setTextSelection(6).joinBackward().run()],
    ['deleting the sized text of a mixed block', (page) => page.view.dispatch(page.state.tr.delete(6, 10))],
    ['sizing every block at once', (page) => page.chain().setTextSelection({ from: 1, to: page.state.doc.content.size - 1 }).setFont({ size: 9 }).run()],
    ['pasting sized paragraphs into a plain gap', (page) => page.commands.insertContentAt(5, [paragraph(sized('p1', { size: 8 })), paragraph('p2')])],
    ['removing blocks', (page) => page.view.dispatch(page.state.tr.delete(0, page.state.doc.child(0).nodeSize + page.state.doc.child(1).nodeSize))],
    ['typing in a list item', (page) => page.view.dispatch(page.state.tr.insertText('z', 23))],
  ])('after %s, the kept decorations are those made from scratch', async (_name, edit) => {
    const page = await pageWith(
      paragraph(sized('big', { size: 14 })),
      paragraph(sized('big', { size: 14 }), 'plain'),
      { type: 'bulletList', content: [{ type: 'listItem', content: [paragraph(sized('item', { size: 12 }))] }] },
      { type: 'codeBlock', content: [{ type: 'text', text: 'x' }] },
      paragraph(sized('half', { size: 10.5 })),
    );
    const spans = (set: BlockDecorations) => set.find().map((d) => ({ from: d.from, to: d.to, attrs: (d as unknown as { type: { attrs: Record<string, string> } }).type.attrs }));
    const before = spans(lineSizeKey.getState(page.state)!);
    edit(page);
    const kept = spans(lineSizeKey.getState(page.state)!);
    expect(kept).toEqual(spans(lineSizeDecorations(page.state.doc)));
    expect(kept).not.toEqual(before);
  });

  test('follows document changes', async () => {
    const page = await pageWith(paragraph(sized('big', { size: 14 })));
    expect(decorations(page)).toHaveLength(1);
    page.view.dispatch(page.state.tr.insert(4, page.state.schema.text(' plain')));
    expect(decorations(page)).toEqual([]);
  });
});
