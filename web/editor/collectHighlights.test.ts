import type { JSONContent } from '@tiptap/core';
import { expect, test } from 'vitest';
import { highlightsIn } from './collectHighlights';
import { docOf, paragraph } from './testing/pageEditorHarness';
import { pageNode } from './testing/pageSchema';

const marked = (text: string, ...marks: JSONContent['marks'] & object): JSONContent => ({ type: 'text', text, marks });
const hl = (color?: string) => (color === undefined ? { type: 'highlight' } : { type: 'highlight', attrs: { color } });

test('runs that touch and share a colour form one entry; others stay apart', () => {
  const doc = pageNode(
    docOf(
      paragraph(marked('sarı ', hl()), marked('kalın', hl('yellow'), { type: 'bold' }), ' ara ', marked('yeşil', hl('green')), marked('mavi', hl('blue'))),
      paragraph(marked('ayrı', hl('yellow'))),
      paragraph(marked('boş renk', hl(''))),
    ),
  );
  expect(highlightsIn(doc)).toEqual([
    { from: 1, to: 11, color: 'yellow', text: 'sarı kalın' },
    { from: 16, to: 21, color: 'green', text: 'yeşil' },
    { from: 21, to: 25, color: 'blue', text: 'mavi' },
    { from: 27, to: 31, color: 'yellow', text: 'ayrı' },
    { from: 33, to: 41, color: 'yellow', text: 'boş renk' },
  ]);
});

test('a page without highlights lists nothing', () => {
  expect(highlightsIn(pageNode(docOf(paragraph('plain'))))).toEqual([]);
});
