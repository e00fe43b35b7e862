// Throughput of the storage core: loading and merging page files from two devices (in memory
// and on a real folder), re-summarising unchanged pages, and frame encoding with its checksum.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect, it } from 'vitest';
import * as Y from 'yjs';
import { DeviceFileDoc } from '../DeviceFileDoc';
import type { FolderStorage, StorageEntry } from '../FolderStorage';
import { decodeFrame, encodeFrame } from '../frame';
import { TestNotes } from '../testing/TestNotes';
import { MemoryFolderStorage } from '../testing/MemoryFolderStorage';
import { NodeFolderStorage } from './NodeFolderStorage';

const PAGES = Number(process.env.VELINTO_BENCH_PAGES ?? 1000);
const PARAGRAPHS = 36;
const SUMMARY_PAGES = Number(process.env.VELINTO_BENCH_SUMMARY_PAGES ?? 10_000);

function pageId(i: number): string {
  return `00000000-0000-4000-8000-${i.toString(16).padStart(12, '0')}`;
}

/** A device's file of a page: 36 paragraphs of 200 characters, about 10 KiB. */
function deviceFile(device: string, i: number): Uint8Array {
  const doc = new Y.Doc();
  const content = doc.getXmlFragment('default');
  const paragraphs = Array.from({ length: PARAGRAPHS }, (_, p) => {
    const paragraph = new Y.XmlElement('paragraph');
    paragraph.insert(0, [new Y.XmlText(`${device} sayfa ${i} paragraf ${p} `.padEnd(200, 'çalışma notları '))]);
    return paragraph;
  });
  content.insert(0, paragraphs);
  return encodeFrame({ cihaz: device, zaman: Date.now() }, Y.encodeStateAsUpdate(doc));
}

async function fill(storage: FolderStorage, pages: number): Promise<number> {
  let bytes = 0;
  for (let i = 0; i < pages; i++) {
    for (const device of ['d1', 'd2']) {
      const file = deviceFile(device, i);
      bytes += file.length;
      await storage.write(`sayfalar/${pageId(i)}/${device}.yjs`, file);
    }
  }
  return bytes;
}

async function loadAll(storage: FolderStorage): Promise<{ seconds: number; paragraphs: number }> {
  const started = performance.now();
  const groups = new Map<string, StorageEntry[]>();
  for (const entry of await storage.list('sayfalar', true)) {
    const id = entry.path.split('/')[1];
    groups.set(id, [...(groups.get(id) ?? []), entry]);
  }
  let paragraphs = 0;
  for (const [id, entries] of groups) {
    const file = new DeviceFileDoc({ storage, dir: `sayfalar/${id}`, device: 'd3' });
    await file.load(entries);
    paragraphs += file.doc.getXmlFragment('default').length;
    await file.close();
  }
  return { seconds: (performance.now() - started) / 1000, paragraphs };
}

it(`loads and merges ${PAGES} pages from two devices`, async () => {
  const memory = new MemoryFolderStorage('d3');
  const bytes = await fill(memory, PAGES);
  const inMemory = await loadAll(memory);
  expect(inMemory.paragraphs).toBe(PAGES * 2 * PARAGRAPHS);

  const folder = mkdtempSync(join(tmpdir(), 'velinto-bench-'));
  try {
    const disk = new NodeFolderStorage(folder, 'd3');
    await fill(disk, PAGES);
    const onDisk = await loadAll(disk);
    expect(onDisk.paragraphs).toBe(PAGES * 2 * PARAGRAPHS);
    console.log(
      `[bench] merge: ${PAGES} pages of ${(bytes / PAGES / 1024).toFixed(1)} KiB from two devices: ` +
        `${(PAGES / inMemory.seconds).toFixed(0)} pages/s in memory, ${(PAGES / onDisk.seconds).toFixed(0)} pages/s on disk`,
    );
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}, 300_000);

it(`re-summarises ${SUMMARY_PAGES} unchanged pages without reading a file`, async () => {
  const notes = new TestNotes('d3');
  const ids = Array.from({ length: SUMMARY_PAGES }, (_, i) => pageId(i));
  for (const [i, id] of ids.entries()) {
    const doc = new Y.Doc();
    const paragraph = new Y.XmlElement('paragraph');
    paragraph.insert(0, [new Y.XmlText(`sayfa ${i}`)]);
    doc.getXmlFragment('default').insert(0, [paragraph]);
    notes.storage.put(`sayfalar/${id}/d1.yjs`, encodeFrame({ cihaz: 'd1', zaman: 1 }, Y.encodeStateAsUpdate(doc)));
  }
  await notes.summaryIndex.summaries(ids);
  const reads = notes.storage.calls.read;
  const runs: number[] = [];
  for (let run = 0; run < 5; run++) {
    const started = performance.now();
    const summaries = await notes.summaryIndex.summaries(ids);
    runs.push(performance.now() - started);
    expect(summaries.size).toBe(SUMMARY_PAGES);
  }
  expect(notes.storage.calls.read).toBe(reads);
  const median = [...runs].sort((a, b) => a - b)[2];
  console.log(`[bench] summaries: ${SUMMARY_PAGES} unchanged pages in ${median.toFixed(1)} ms (median of 5; goal under 50 ms), 0 files read`);
}, 300_000);

it('encodes, decodes and checks a 1 MiB frame', () => {
  const payload = new Uint8Array(1024 * 1024);
  for (let i = 0; i < payload.length; i++) payload[i] = (i * 2654435761) >>> 24;
  const meta = { cihaz: 'd1', zaman: Date.now() };
  // Long enough a warm-up for the optimising compiler to take over the checksum loop.
  for (let i = 0; i < 50; i++) decodeFrame(encodeFrame(meta, payload));
  const rounds = 200;
  const started = performance.now();
  for (let i = 0; i < rounds; i++) {
    const decoded = decodeFrame(encodeFrame(meta, payload));
    if (!decoded || decoded.data.length !== payload.length) throw new Error('frame did not round-trip');
  }
  const seconds = (performance.now() - started) / 1000;
  console.log(`[bench] frames: encode + decode + checksum of 1 MiB: ${(rounds / seconds).toFixed(0)} MB/s (goal at least 300)`);
});
