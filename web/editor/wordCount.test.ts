import type { JSONContent } from '@tiptap/core';
import { expect, test } from 'vitest';
import { docOf, paragraph } from './testing/pageEditorHarness';
import { pageNode } from './testing/pageSchema';
import { wordCount } from './wordCount';

test.each<{ name: string; blocks: JSONContent[]; words: number }>([
  { name: 'an empty page', blocks: [paragraph()], words: 0 },
  { name: 'only white space', blocks: [paragraph('  \t ')], words: 0 },
  { name: 'words in a paragraph', blocks: [paragraph(' bir  iki üç ')], words: 3 },
  { name: 'block ends separate words', blocks: [paragraph('son'), paragraph('baş')], words: 2 },
  { name: 'marks do not split a word', blocks: [paragraph('ya', { type: 'text', text: 'zı', marks: [{ type: 'bold' }] })], words: 1 },
  { name: 'a hard break separates', blocks: [paragraph('bir', { type: 'hardBreak' }, 'iki')], words: 2 },
  { name: 'lists and code count too', blocks: [{ type: 'bulletList', content: [{ type: 'listItem', content: [paragraph('a')] }, { type: 'listItem', content: [paragraph('b')] }] }, { type: 'codeBlock', content: [{ type: 'text', text: 'x = 1' }] }], words: 5 },
])('$name: $words', ({ blocks, words }) => {
  expect(wordCount(pageNode(docOf(...blocks)))).toBe(words);
});
