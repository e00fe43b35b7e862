// A locked section of many pages: setting the lock (sealing every file and title), opening it on
// another device up to its first page shown, the settle pass that follows, and removing the lock
// (making every file plain), at the stored PBKDF2 iteration count.
import { expect, it } from 'vitest';
import * as Y from 'yjs';
import { encodeFrame, frameLock } from '../frame';
import { Keyring } from '../Keyring';
import { LocalBackend } from '../LocalBackend';
import { SharedFolder } from '../testing/SharedFolder';

const PAGES = Number(process.env.VELINTO_BENCH_LOCKED_PAGES ?? 500);
const PASSWORD = 'ölçüm şifresi';
const WORDS = ['toplantı', 'çalışma', 'planı', 'İstanbul', 'öğle', 'şirket', 'görüşme', 'bütçe'];

function id(kind: number, i: number): string {
  return `0000000${kind}-0000-4000-8000-${i.toString(16).padStart(12, '0')}`;
}

/** A tree with a notebook and two sections: section 0 holds the pages, section 1 one plain page of the same size. */
function treeUpdate(): Uint8Array {
  const doc = new Y.Doc();
  const at = '2024-06-01T09:00:00.000Z';
  doc.transact(() => {
    doc.getMap('notebooks').set(id(1, 0), new Y.Map<unknown>(Object.entries({ name: 'Defter', position: 1, createdAt: at })));
    for (let s = 0; s < 2; s++) {
      const fields = { notebookId: id(1, 0), parentId: null, name: `Bölüm ${s}`, color: 'blue', position: s + 1, createdAt: at };
      doc.getMap('sections').set(id(2, s), new Y.Map<unknown>(Object.entries(fields)));
    }
    for (let i = 0; i <= PAGES; i++) {
      const fields = { sectionId: id(2, i === PAGES ? 1 : 0), parentId: null, title: `${WORDS[i % WORDS.length]} ${i}`, position: i + 1, stickyCount: 0, createdAt: at, updatedAt: at };
      doc.getMap('pages').set(id(3, i), new Y.Map<unknown>(Object.entries(fields)));
    }
  });
  return Y.encodeStateAsUpdate(doc);
}

/** A page of about 2 KB of text. */
function pageFile(i: number): Uint8Array {
  const doc = new Y.Doc();
  const content = doc.getXmlFragment('default');
  for (let p = 0; p < 8; p++) {
    const paragraph = new Y.XmlElement('paragraph');
    content.push([paragraph]);
    paragraph.insert(0, [new Y.XmlText(Array.from({ length: 30 }, (_, w) => WORDS[(i + p + w) % WORDS.length]).join(' '))]);
  }
  return encodeFrame({ cihaz: 'd1', zaman: 1 }, Y.encodeStateAsUpdate(doc));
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
  for (let i = 0; i <= PAGES; i++) await folder.files.write(`sayfalar/${id(3, i)}/d1.yjs`, pageFile(i));
  const section = id(2, 0);
  const a = await start(folder, 'd1');

  const [, firstStep] = await timed(() => a.handle('POST', `/api/sections/${section}/lock`, { password: PASSWORD }));
  const [, sealing] = await timed(() => a.handle('POST', `/api/sections/${section}/lock`, { confirm: true }));
  const lockId = a.tree.sectionLock(section)!;
  expect(frameLock(folder.files.files.get(`sayfalar/${id(3, 0)}/d1.yjs`)!.bytes)).toBe(lockId);

  // Another device, where the lock arrives closed: open it, list the tree, show the first page.
  const b = await start(folder, 'd2');
  const [, plainPage] = await timed(() => b.withPage(id(3, PAGES), async (page) => page.doc.getXmlFragment('default').length));
  const [, unlock] = await timed(() => b.handle('POST', `/api/sections/${section}/unlock`, { password: PASSWORD }));
  const [view, tree] = await timed(() => b.handle('GET', '/api/tree') as Promise<{ pages: { title: string }[] }>);
  expect(view.pages.filter((page) => page.title !== '')).toHaveLength(PAGES + 1);
  const [paragraphs, firstPage] = await timed(() => b.withPage(id(3, 0), async (page) => page.doc.getXmlFragment('default').length));
  expect(paragraphs).toBe(8);
  // The pass the opening started; waiting for the next one waits for it too.
  const [, settle] = await timed(() => b.settler.run());

  const [, removal] = await timed(() => a.handle('DELETE', `/api/sections/${section}/lock`, { password: PASSWORD }));
  expect(frameLock(folder.files.files.get(`sayfalar/${id(3, 0)}/d1.yjs`)!.bytes)).toBeNull();

  const shown = unlock + tree + firstPage;
  console.log(
    `[bench] locks: ${PAGES} pages at 600000 PBKDF2 iterations. Setting: first step ${firstStep.toFixed(0)} ms, second step ${sealing.toFixed(0)} ms ` +
      `(seals every file and title: ${perSecond(PAGES, sealing)} files/s). Opening on another device: password ${unlock.toFixed(0)} ms, ` +
      `tree with ${PAGES} sealed titles ${tree.toFixed(0)} ms, first page ${firstPage.toFixed(1)} ms (a plain page: ${plainPage.toFixed(1)} ms, ` +
      `ratio ${(firstPage / plainPage).toFixed(1)}); first page shown ${shown.toFixed(0)} ms after the password was sent. ` +
      `Settle pass after opening (every file checked, none rewritten): ${settle.toFixed(0)} ms, ${perSecond(PAGES, settle)} files/s. ` +
      `Removing: ${removal.toFixed(0)} ms (every file opened and written plain: ${perSecond(PAGES, removal)} files/s).`,
  );
}, 300_000);
