// @vitest-environment jsdom
import type { JSONContent } from '@tiptap/core';
import { expect, test } from 'vitest';
import { activeFormat, formatPoints, NOMINAL_BLOCK_SIZE } from './activeFormat';
import { docOf, pageEditors, paragraph } from './testing/pageEditorHarness';

const pages = pageEditors();

test.each<{ name: string; block: JSONContent; expected: Partial<ReturnType<typeof activeFormat>> }>([
  { name: 'plain paragraph', block: paragraph('x'), expected: { block: 'paragraph', bold: false, highlight: null, fontFamily: null, fontSize: null, table: false } },
  { name: 'heading 2', block: { type: 'heading', attrs: { level: 2 }, content: [{ type: 'text', text: 'x' }] }, expected: { block: 'heading2' } },
  { name: 'quotation', block: { type: 'blockquote', content: [paragraph('x')] }, expected: { block: 'quote' } },
  {
    name: 'marks at the cursor',
    block: paragraph({ type: 'text', text: 'x', marks: [{ type: 'bold' }, { type: 'underline' }, { type: 'highlight', attrs: { color: 'pink' } }, { type: 'font', attrs: { family: 'hand', size: 24 } }] }),
    expected: { bold: true, underline: true, italic: false, highlight: 'pink', fontFamily: 'hand', fontSize: 24 },
  },
  { name: 'task list', block: { type: 'taskList', content: [{ type: 'taskItem', content: [paragraph('x')] }] }, expected: { taskList: true, bulletList: false } },
  { name: 'code block', block: { type: 'codeBlock', content: [{ type: 'text', text: 'x' }] }, expected: { codeBlock: true } },
])('$name', async ({ block, expected }) => {
  const editor = await pages.open(docOf(block));
  editor.commands.setTextSelection(2);
  editor.commands.focus(null, { scrollIntoView: false });
  expect(activeFormat(editor)).toMatchObject(expected);
});

test('nominal sizes are written with a decimal comma', () => {
  expect(NOMINAL_BLOCK_SIZE.heading2).toBe(13);
  expect(formatPoints(10.5)).toBe('10,5');
  expect(formatPoints(NOMINAL_BLOCK_SIZE.paragraph)).toBe('11');
});
