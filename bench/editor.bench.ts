// @vitest-environment jsdom
// Typing latency of the page editor: the time of one keystroke transaction (the editor's state
// update, its plugins and view, and the Yjs update the binding writes) on a page of 100 KiB of
// text. Also the editor's own share of opening such a page. jsdom lays nothing out, so these are
// the script's costs without the webview's layout and paint.
import type { JSONContent } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';
import { yXmlFragmentToProseMirrorRootNode } from '@tiptap/y-tiptap';
import { expect, it } from 'vitest';
import * as Y from 'yjs';
import { findStatus, setFindQuery } from '../web/editor/findCommands';
import { docOf, mountPageEditor, pageDocOf, paragraph } from '../web/editor/testing/pageEditorHarness';
import { CONTENT_FIELD } from '../web/editor/pageEditorExtensions';
import { pageSchema } from '../web/editor/testing/pageSchema';
import { wordCount } from '../web/editor/wordCount';

const PAGE_BYTES = 100 * 1024;
const WARM_UP = 100;
const KEYSTROKES = Number(process.env.VELINTO_BENCH_KEYSTROKES ?? 1000);

const WORDS = 'Toplantıda ele alınan konular şunlardı: bütçe, takvim, görev dağılımı ve sonraki adımlar. '.split(' ');

/** A page with about `bytes` of UTF-8 text in paragraphs, headings, lists, marks and a table, like a long working note. */
function longPage(bytes: number): JSONContent {
  const blocks: JSONContent[] = [];
  const encoder = new TextEncoder();
  let size = 0;
  let n = 0;
  const sentence = () => {
    const words = Array.from({ length: 14 }, (_, i) => WORDS[(n * 7 + i) % WORDS.length]).join(' ');
    n++;
    size += encoder.encode(words).length;
    return words;
  };
  while (size < bytes) {
    const i = blocks.length;
    if (i % 40 === 0) blocks.push({ type: 'heading', attrs: { level: 2 }, content: [{ type: 'text', text: sentence() }] });
    else if (i % 15 === 0) blocks.push({ type: 'bulletList', content: [0, 1, 2].map(() => ({ type: 'listItem', content: [paragraph(sentence())] })) });
    else if (i % 97 === 0)
      blocks.push({
        type: 'table',
        content: [0, 1, 2].map(() => ({ type: 'tableRow', content: [0, 1, 2].map(() => ({ type: 'tableCell', content: [paragraph(sentence())] })) })),
      });
    else
      blocks.push(
        paragraph(
          sentence(),
          ' ',
          { type: 'text', text: sentence(), marks: [{ type: 'bold' }] },
          ' ',
          { type: 'text', text: sentence(), marks: [{ type: 'highlight', attrs: { color: 'green' } }, { type: 'font', attrs: { family: 'georgia', size: 12 } }] },
        ),
      );
  }
  return docOf(...blocks);
}

function percentile(sorted: number[], p: number): number {
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))];
}

function describe(times: number[]): string {
  const sorted = [...times].sort((a, b) => a - b);
  return (
    `median ${percentile(sorted, 50).toFixed(3)} ms, p95 ${percentile(sorted, 95).toFixed(3)} ms, ` +
    `p99 ${percentile(sorted, 99).toFixed(3)} ms, max ${sorted.at(-1)!.toFixed(3)} ms`
  );
}

it('typing on a 100 KiB page', async () => {
  const content = longPage(PAGE_BYTES);
  const stored = pageDocOf(content);
  const storedBytes = Y.encodeStateAsUpdate(stored).length;

  const convertStart = performance.now();
  yXmlFragmentToProseMirrorRootNode(stored.getXmlFragment(CONTENT_FIELD), pageSchema);
  const convertMs = performance.now() - convertStart;

  const openStart = performance.now();
  const editor = await mountPageEditor(stored);
  const openMs = performance.now() - openStart;
  const text = editor.state.doc.textBetween(0, editor.state.doc.content.size, '\n');
  expect(new TextEncoder().encode(text).length).toBeGreaterThanOrEqual(PAGE_BYTES);

  let updates = 0;
  stored.on('update', () => updates++);
  // Type in the middle of the page, where every keystroke shifts the most positions after it.
  const middle = Math.floor(editor.state.doc.content.size / 2);
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.near(editor.state.doc.resolve(middle))));

  const type = (count: number, extra?: () => void): number[] => {
    const times: number[] = [];
    for (let i = 0; i < count; i++) {
      const key = 'abcçdefgğhıijklmnoöprsştuüvyz '[i % 30];
      const before = updates;
      const start = performance.now();
      editor.view.dispatch(editor.state.tr.insertText(key));
      extra?.();
      times.push(performance.now() - start);
      if (updates !== before + 1) throw new Error('a keystroke did not reach the page document');
    }
    return times;
  };

  type(WARM_UP);
  const plain = type(KEYSTROKES);
  const counted = type(KEYSTROKES, () => wordCount(editor.state.doc));
  setFindQuery(editor, 'bütçe', false);
  const hits = findStatus(editor).count;
  const searching = type(KEYSTROKES);

  console.log(
    [
      `page: ${(new TextEncoder().encode(text).length / 1024).toFixed(1)} KiB of text, ${editor.state.doc.childCount} blocks, ${(storedBytes / 1024).toFixed(1)} KiB as a Yjs update`,
      `editor open (create to first render of the document): ${openMs.toFixed(1)} ms, of which reading the stored document ${convertMs.toFixed(1)} ms (the rest: view, plugins and jsdom's DOM)`,
      `keystroke transaction, ${KEYSTROKES} keystrokes: ${describe(plain)} (goal in the real program: median < 4 ms, p99 < 16 ms)`,
      `keystroke transaction + word count: ${describe(counted)}`,
      `keystroke transaction while a search with ${hits} hits runs: ${describe(searching)}`,
    ].join('\n'),
  );
  editor.destroy();
}, 300_000);
