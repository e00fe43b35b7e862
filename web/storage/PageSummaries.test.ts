import { beforeEach, describe, expect, it } from 'vitest';
import * as Y from 'yjs';
import { encodeFrame } from './frame';
import { sealFrame } from './testing/FakeLockCodec';
import { paragraphPageFile } from './testing/pageFiles';
import { TestNotes } from './testing/TestNotes';

const A = '11111111-2222-4333-8444-555555555555';
const B = '22222222-2222-4333-8444-555555555555';
const C = '33333333-2222-4333-8444-555555555555';
const LOCK = '0f8fad5b-d9cb-469f-a165-70867728950e';

let notes: TestNotes;

const pageFile = (words: string) => paragraphPageFile(words);

const texts = (summaries: Map<string, { text: string }>) => Object.fromEntries([...summaries].map(([id, summary]) => [id, summary.text]));

beforeEach(() => {
  notes = new TestNotes();
  notes.storage.put(`sayfalar/${A}/d2.yjs`, pageFile('A sayfası'));
  notes.storage.put(`sayfalar/${A}/d3.yjs`, pageFile('ve eki'));
  notes.storage.put(`sayfalar/${B.toUpperCase()}/d2.yjs`, pageFile('B sayfası'));
});

describe('summaries', () => {
  it('summarises every page from its files, merged, with one listing', async () => {
    const summaries = await notes.summaryIndex.summaries([A, B, C]);
    expect(texts(summaries)).toEqual({ [A]: expect.stringMatching(/^(A sayfası\nve eki|ve eki\nA sayfası)$/), [B]: 'B sayfası', [C]: '' });
    expect(notes.storage.calls.list).toBe(1);
  });

  it('reads no file for unchanged pages and re-reads a page whose files changed', async () => {
    await notes.summaryIndex.summaries([A, B, C]);
    const reads = notes.storage.calls.read;
    await notes.summaryIndex.summaries([A, B, C]);
    expect(notes.storage.calls.read).toBe(reads);
    notes.storage.put(`sayfalar/${B.toUpperCase()}/d2.yjs`, pageFile('B yeni'));
    expect(texts(await notes.summaryIndex.summaries([B]))).toEqual({ [B]: 'B yeni' });
    expect(notes.storage.calls.read).toBe(reads + 1);
  });

  it('keeps a summary cached over a file rewritten in another form, and only over the version it was made from', async () => {
    await notes.summaryIndex.summaries([A, B]);
    const reads = notes.storage.calls.read;
    const path = `sayfalar/${B.toUpperCase()}/d2.yjs`;
    const [before] = await notes.storage.list(`sayfalar/${B.toUpperCase()}`);
    const after = notes.storage.put(path, sealFrame(LOCK, notes.storage.files.get(path)!.bytes));
    notes.summaryIndex.rewritten(B, before, after);
    expect(texts(await notes.summaryIndex.summaries([B]))).toEqual({ [B]: 'B sayfası' });
    expect(notes.storage.calls.read).toBe(reads);
    // A rewrite reported against a version the cache was not made from changes nothing.
    const changed = notes.storage.put(path, pageFile('B yeni'));
    notes.summaryIndex.rewritten(B, before, changed);
    expect(texts(await notes.summaryIndex.summaries([B]))).toEqual({ [B]: 'B yeni' });
  });

  it('summarises an open, loaded page from its live document', async () => {
    const page = notes.pages.open(A);
    await page.loaded;
    page.doc.getXmlFragment('default').delete(0, page.doc.getXmlFragment('default').length);
    const reads = notes.storage.calls.read;
    expect(texts(await notes.summaryIndex.summaries([A]))).toEqual({ [A]: '' });
    expect(notes.storage.calls.read).toBe(reads);
  });

  it('does not cache a page with a file sealed under a closed lock, and reads it fully once the lock opens', async () => {
    const sealed = new Y.Doc();
    const paragraph = new Y.XmlElement('paragraph');
    paragraph.insert(0, [new Y.XmlText('gizli')]);
    sealed.getXmlFragment('default').insert(0, [paragraph]);
    notes.storage.put(`sayfalar/${C}/d9.yjs`, sealFrame(LOCK, encodeFrame({ cihaz: 'd9', zaman: 1 }, Y.encodeStateAsUpdate(sealed))));
    notes.storage.put(`sayfalar/${C}/d2.yjs`, pageFile('açık'));
    expect(texts(await notes.summaryIndex.summaries([C]))).toEqual({ [C]: 'açık' });
    notes.openLocks.add(LOCK);
    expect((await notes.summaryIndex.summaries([C])).get(C)!.text.split('\n').sort()).toEqual(['açık', 'gizli']);
  });

  it('drop forgets a cached summary', async () => {
    await notes.summaryIndex.summaries([A]);
    const reads = notes.storage.calls.read;
    notes.summaryIndex.drop(A.toUpperCase());
    await notes.summaryIndex.summaries([A]);
    expect(notes.storage.calls.read).toBe(reads + 2);
  });
});
