// The notes service at scale: start-up on a folder of pages from two devices, an idle poll over
// many pages, and search over many pages whose summaries are cached.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setFlagsFromString } from 'node:v8';
import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { runInNewContext } from 'node:vm';
import { expect, it } from 'vitest';
import * as Y from 'yjs';
import type { FolderStorage } from '../FolderStorage';
import { encodeFrame } from '../frame';
import { LocalBackend } from '../LocalBackend';
import { MemoryFolderStorage } from '../testing/MemoryFolderStorage';
import { openSummaryStore } from '../indexedSummaryStore';
import { NodeFolderStorage } from './NodeFolderStorage';
import { benchId, benchTreeUpdate } from './benchPages';

const STARTUP_PAGES = Number(process.env.VELINTO_BENCH_STARTUP_PAGES ?? 5000);
const MANY_PAGES = Number(process.env.VELINTO_BENCH_SERVICE_PAGES ?? 10_000);
const SECTIONS = 40;
/** A polling interval long enough that no poll runs while a figure is taken. */
const QUIET_POLL_MS = 3_600_000;
const WORDS = ['toplantı', 'çalışma', 'planı', 'İstanbul', 'öğle', 'şirket', 'görüşme', 'bütçe', 'ödev', 'ılık', 'notlar', 'proje'];

setFlagsFromString('--expose-gc');
const gc = runInNewContext('gc') as () => void;

const id = benchId;

/** A tree document with a notebook, its sections and pages `from`…`to` − 1. */
const treeUpdate = (from: number, to: number) => benchTreeUpdate(from, to, SECTIONS, (i) => `${WORDS[i % WORDS.length]} ${i}`);

/** A page of about 2 KB of text. */
function pageFile(device: string, i: number): Uint8Array {
  const doc = new Y.Doc();
  const content = doc.getXmlFragment('default');
  for (let p = 0; p < 8; p++) {
    const paragraph = new Y.XmlElement('paragraph');
    content.push([paragraph]);
    const words = Array.from({ length: 30 }, (_, w) => WORDS[(i * 7 + p * 3 + w) % WORDS.length]);
    paragraph.insert(0, [new Y.XmlText(`${device} ${i}.${p} ${words.join(' ')}`)]);
  }
  return encodeFrame({ cihaz: device, zaman: 1 }, Y.encodeStateAsUpdate(doc));
}

/** A folder two devices filled: each wrote half the pages, and each tree file holds everything (as after a sync). */
async function fill(storage: FolderStorage, pages: number, pageFilesPerPage: number): Promise<void> {
  const merged = Y.mergeUpdates([treeUpdate(0, pages / 2), treeUpdate(pages / 2, pages)]);
  for (const device of ['d1', 'd2']) await storage.write(`agac/${device}.yjs`, encodeFrame({ cihaz: device, zaman: 1 }, merged));
  await storage.write('kavrak.json', new TextEncoder().encode('{"bicim":"kavrak-klasor","surum":1}\n'));
  for (let i = 0; i < pages; i++) {
    const devices = pageFilesPerPage === 2 ? ['d1', 'd2'] : [i < pages / 2 ? 'd1' : 'd2'];
    for (const device of devices) await storage.write(`sayfalar/${id(3, i)}/${device}.yjs`, pageFile(device, i));
  }
}

async function timeStartup(storage: FolderStorage): Promise<{ ms: number; heapMiB: number; pages: number }> {
  gc();
  const before = process.memoryUsage().heapUsed;
  const started = performance.now();
  const backend = new LocalBackend(storage, { pollMs: 0 });
  await backend.ready;
  const ms = performance.now() - started;
  const pages = backend.tree.tree().pages.length;
  gc();
  const heapMiB = (process.memoryUsage().heapUsed - before) / 1024 / 1024;
  backend.stop();
  return { ms, heapMiB, pages };
}

const median = (runs: number[]) => [...runs].sort((a, b) => a - b)[Math.floor(runs.length / 2)];

it(`starts on a folder of ${STARTUP_PAGES} pages from two devices`, async () => {
  const memory = new MemoryFolderStorage('d3');
  await fill(memory, STARTUP_PAGES, 2);
  const inMemory = await timeStartup(memory);
  expect(inMemory.pages).toBe(STARTUP_PAGES);
  const folder = mkdtempSync(join(tmpdir(), 'velinto-bench-'));
  try {
    const disk = new NodeFolderStorage(folder, 'd3');
    await fill(disk, STARTUP_PAGES, 2);
    const onDisk = await timeStartup(disk);
    expect(onDisk.pages).toBe(STARTUP_PAGES);
    console.log(
      `[bench] start-up: ${STARTUP_PAGES} pages from two devices: ready in ${inMemory.ms.toFixed(0)} ms in memory, ` +
        `${onDisk.ms.toFixed(0)} ms on disk; the started service holds ${inMemory.heapMiB.toFixed(1)} MiB of heap`,
    );
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}, 300_000);

it(`polls ${MANY_PAGES} pages with nothing changed without reading a file`, async () => {
  const storage = new MemoryFolderStorage('d3');
  await fill(storage, MANY_PAGES, 1);
  const backend = new LocalBackend(storage, { pollMs: 0 });
  await backend.ready;
  await backend.refresh();
  const reads = storage.calls.read;
  const runs: number[] = [];
  // Setting up leaves much garbage; a collection first keeps its cost out of the figures.
  gc();
  for (let run = 0; run < 9; run++) {
    const started = performance.now();
    await backend.refresh();
    runs.push(performance.now() - started);
  }
  expect(storage.calls.read).toBe(reads);
  console.log(`[bench] poll: ${MANY_PAGES} pages, nothing changed: ${median(runs).toFixed(1)} ms (median of 9, slowest ${Math.max(...runs).toFixed(1)}; goal under 30 ms), 0 files read`);
}, 300_000);

it(`searches ${MANY_PAGES} pages with cached summaries`, async () => {
  const storage = new MemoryFolderStorage('d3');
  await fill(storage, MANY_PAGES, 1);
  // Polling as the program does, so that searches take the last poll's listing; the interval is
  // long enough that no poll runs while the figures are taken.
  const backend = new LocalBackend(storage, { pollMs: QUIET_POLL_MS });
  await backend.ready;
  const warm = performance.now();
  await backend.search('istanbul');
  const first = performance.now() - warm;
  // A few more rounds let the compiler settle before anything is measured.
  for (let i = 0; i < 3; i++) await backend.search('ısınma');
  await backend.refresh();
  const reads = storage.calls.read;
  const lists = storage.calls.list;
  const queries = ['istanbul', 'calisma plani', 'ÖĞLE', 'bütçe görüşme', 'yok böyle bir şey', 'proje 9999'];
  const runs: number[] = [];
  const summaryRuns: number[] = [];
  const ids = backend.tree.activePages().map((page) => page.id);
  gc();
  for (const query of [...queries, ...queries]) {
    const started = performance.now();
    const { results } = await backend.search(query);
    runs.push(performance.now() - started);
    if (query === 'istanbul') expect(results).toHaveLength(40);
    const summaryStarted = performance.now();
    await backend.summaries(ids);
    summaryRuns.push(performance.now() - summaryStarted);
  }
  backend.stop();
  expect(storage.calls.read).toBe(reads);
  expect(storage.calls.list).toBe(lists);
  console.log(
    `[bench] later searches: ${MANY_PAGES} pages with cached summaries, over the last poll's listing: ${median(runs).toFixed(1)} ms per query (median of ${runs.length}, ` +
      `slowest ${Math.max(...runs).toFixed(1)}; goal ≤ 30 ms), of which the summaries call alone takes ${median(summaryRuns).toFixed(1)} ms; ` +
      `the first search without kept summaries, which reads every page, took ${first.toFixed(0)} ms`,
  );
}, 300_000);

it(`searches ${MANY_PAGES} pages first after a restart, with the summaries kept in IndexedDB`, async () => {
  const storage = new MemoryFolderStorage('d3');
  await fill(storage, MANY_PAGES, 1);
  const factory = new IDBFactory();
  let pageReads = 0;
  const read = storage.read.bind(storage);
  storage.read = (path) => {
    if (path.startsWith('sayfalar/')) pageReads++;
    return read(path);
  };
  const start = async () => {
    const backend = new LocalBackend(storage, { pollMs: QUIET_POLL_MS }, undefined, (folder) => openSummaryStore(factory, folder));
    await backend.ready;
    return backend;
  };
  const building = performance.now();
  const first = await start();
  await first.indexed;
  await first.index.writeStore();
  const built = performance.now() - building;
  first.stop();
  // After this, no run reads a page again.
  const pageReadsBuilding = pageReads;

  const atOnce: number[] = [];
  const afterTakingBack: number[] = [];
  const takingBack: number[] = [];
  for (let run = 0; run < 5; run++) {
    gc();
    // Asked as soon as the service is ready: the search waits for the kept summaries.
    const early = await start();
    const started = performance.now();
    expect((await early.search('istanbul')).results).toHaveLength(40);
    atOnce.push(performance.now() - started);
    early.stop();
    // Asked once they were taken back and checked, as a user who opens the search a moment later.
    const later = await start();
    const restoring = performance.now();
    await later.indexed;
    takingBack.push(performance.now() - restoring);
    const asked = performance.now();
    expect((await later.search('görüşme bütçe')).results.length).toBeGreaterThan(0);
    afterTakingBack.push(performance.now() - asked);
    later.stop();
  }
  expect(pageReads).toBe(pageReadsBuilding);
  console.log(
    `[bench] first search after a restart: ${MANY_PAGES} pages, summaries kept in IndexedDB (an in-memory IndexedDB in Node): ` +
      `${median(atOnce).toFixed(1)} ms when asked as soon as the service is ready (waiting for the kept summaries; runs ${atOnce.map((v) => v.toFixed(0)).join(', ')}), ` +
      `${median(afterTakingBack).toFixed(1)} ms once they were taken back (goal ≤ 100 ms); taking them back and checking every page took ${median(takingBack).toFixed(0)} ms ` +
      `after start-up, building them all on a first start ${(built / 1000).toFixed(1)} s`,
  );
}, 600_000);
