// A locked section of many pages: setting the lock (sealing every file and title), opening it on
// another device up to its first page shown, the settle pass that follows, and removing the lock
// (making every file plain), at the stored PBKDF2 iteration count.
import { expect, it } from 'vitest';
import * as Y from 'yjs';
import { encodeFrame, frameLock } from '../frame';
import { Keyring } from '../Keyring';
import { LocalBackend } from '../LocalBackend';
import { SharedFolder } from '../testing/SharedFolder';
import { benchId, textPage } from './benchPages';

const PAGES = Number(process.env.VELINTO_BENCH_LOCKED_PAGES ?? 500);
const PASSWORD = 'ölçüm şifresi';
const WORDS = ['toplantı', 'çalışma', 'planı', 'İstanbul', 'öğle', 'şirket', 'görüşme', 'bütçe'];

const id = benchId;

/** Pages of the same size in a section without a lock, to compare with. */
const PLAIN = 5;

/** A tree with a notebook and two sections: section 0 holds the pages, section 1 a few plain pages of the same size. */
function treeUpdate(): Uint8Array {
  const doc = new Y.Doc();
  const at = '2024-06-01T09:00:00.000Z';
  doc.transact(() => {
    doc.getMap('notebooks').set(id(1, 0), new Y.Map<unknown>(Object.entries({ name: 'Defter', position: 1, createdAt: at })));
    for (let s = 0; s < 2; s++) {
      const fields = { notebookId: id(1, 0), parentId: null, name: `Bölüm ${s}`, color: 'blue', position: s + 1, createdAt: at };
      doc.getMap('sections').set(id(2, s), new Y.Map<unknown>(Object.entries(fields)));
    }
    for (let i = 0; i < PAGES + PLAIN; i++) {
      const fields = { sectionId: id(2, i >= PAGES ? 1 : 0), parentId: null, title: `${WORDS[i % WORDS.length]} ${i}`, position: i + 1, stickyCount: 0, createdAt: at, updatedAt: at };
      doc.getMap('pages').set(id(3, i), new Y.Map<unknown>(Object.entries(fields)));
    }
  });
  return Y.encodeStateAsUpdate(doc);
}

/** A page of about 2 KB of text. */
function pageFile(i: number): Uint8Array {
  return encodeFrame({ cihaz: 'd1', zaman: 1 }, Y.encodeStateAsUpdate(textPage(i, WORDS)));
}

async function start(folder: SharedFolder, device: string): Promise<LocalBackend> {
  const backend = new LocalBackend(folder.device(device), { pollMs: 0 }, (records) => new Keyring(records));
  await backend.ready;
  await backend.settler.run();
  return backend;
}

async function timed<T>(action: () => Promise<T>): Promise<[T, number]> {
  const started = performance.now();
  const result = await action();
  return [result, performance.now() - started];
}

const perSecond = (files: number, ms: number) => ((files * 1000) / ms).toFixed(0);

it(`sets, opens and removes the lock of a section of ${PAGES} pages`, async () => {
  const folder = new SharedFolder();
  await folder.files.write('agac/d1.yjs', encodeFrame({ cihaz: 'd1', zaman: 1 }, treeUpdate()));
  await folder.files.write('kavrak.json', new TextEncoder().encode('{"bicim":"kavrak-klasor","surum":1}\n'));
  for (let i = 0; i < PAGES + PLAIN; i++) await folder.files.write(`sayfalar/${id(3, i)}/d1.yjs`, pageFile(i));
  const section = id(2, 0);
  const a = await start(folder, 'd1');

  // The app has summarised its pages for search long before a lock is set; sealing keeps them cached.
  const [, summaries] = await timed(() => a.summaries(Array.from({ length: PAGES }, (_, i) => id(3, i))));
  const [, firstStep] = await timed(() => a.handle('POST', `/api/sections/${section}/lock`, { password: PASSWORD }));
  const [, sealing] = await timed(() => a.handle('POST', `/api/sections/${section}/lock`, { confirm: true }));
  const lockId = a.tree.sectionLock(section)!;
  expect(frameLock(folder.files.files.get(`sayfalar/${id(3, 0)}/d1.yjs`)!.bytes)).toBe(lockId);

  // Another device, where the lock arrives closed: open it, list the tree, show the first page.
  const b = await start(folder, 'd2');
  const [, unlock] = await timed(() => b.handle('POST', `/api/sections/${section}/unlock`, { password: PASSWORD }));
  const [view, tree] = await timed(() => b.handle('GET', '/api/tree') as Promise<{ pages: { title: string }[] }>);
  expect(view.pages.filter((page) => page.title !== '')).toHaveLength(PAGES + PLAIN);
  const [paragraphs, firstPage] = await timed(() => b.withPage(id(3, 0), async (page) => page.doc.getXmlFragment('default').length));
  expect(paragraphs).toBe(8);
  // Opening a sealed page against a plain one of the same size, alternately.
  const sealedRuns: number[] = [];
  const plainRuns: number[] = [];
  for (let k = 0; k < PLAIN; k++) {
    sealedRuns.push((await timed(() => b.withPage(id(3, 1 + k), async () => undefined)))[1]);
    plainRuns.push((await timed(() => b.withPage(id(3, PAGES + k), async () => undefined)))[1]);
  }
  // A third device, for the whole settle pass an opening starts: every sealed file read and checked.
  const c = await start(folder, 'd3');
  await c.handle('POST', `/api/sections/${section}/unlock`, { password: PASSWORD });
  const [, settle] = await timed(() => c.settler.run());

  // A poll while the lock is open and nothing changed: the pass only compares signatures.
  await b.refresh();
  const polls: number[] = [];
  for (let run = 0; run < 9; run++) polls.push((await timed(() => b.refresh()))[1]);
  const poll = [...polls].sort((x, y) => x - y)[4];

  const [, removal] = await timed(() => a.handle('DELETE', `/api/sections/${section}/lock`, { password: PASSWORD }));
  expect(frameLock(folder.files.files.get(`sayfalar/${id(3, 0)}/d1.yjs`)!.bytes)).toBeNull();

  const shown = unlock + tree + firstPage;
  const median = (runs: number[]) => [...runs].sort((x, y) => x - y)[Math.floor(runs.length / 2)];
  console.log(
    `[bench] locks: ${PAGES} pages at 600000 PBKDF2 iterations. Setting: first step ${firstStep.toFixed(0)} ms, second step ${sealing.toFixed(0)} ms ` +
      `(seals every file and title: ${perSecond(PAGES, sealing)} pages/s; with summaries cached, which took ${summaries.toFixed(0)} ms to make cold). ` +
      `Opening on another device: password ${unlock.toFixed(0)} ms, tree with ${PAGES} sealed titles ${tree.toFixed(0)} ms, first page ${firstPage.toFixed(1)} ms; ` +
      `first page shown ${shown.toFixed(0)} ms after the password was sent. A sealed page opens in ${median(sealedRuns).toFixed(1)} ms, a plain one in ` +
      `${median(plainRuns).toFixed(1)} ms (ratio ${(median(sealedRuns) / median(plainRuns)).toFixed(1)}, medians of ${PLAIN} side by side). ` +
      `Settle pass after opening (every file read and checked, none rewritten): ${settle.toFixed(0)} ms, ${perSecond(PAGES, settle)} files/s. ` +
      `An idle poll with the lock open: ${poll.toFixed(1)} ms (median of 9). Removing: ${removal.toFixed(0)} ms (every file opened and written plain: ${perSecond(PAGES, removal)} files/s).`,
  );
}, 300_000);
