// Building the backup archive of a large notes folder: time, peak memory, and the longest stretch
// the event loop was held while it ran (the window cannot paint or take a keystroke during one).
// The same archive written by one blocking zipSync call runs beside it as the reference.
import { PerformanceObserver } from 'node:perf_hooks';
import { unzipSync, zipSync, type Zippable } from 'fflate';
import { expect, it } from 'vitest';
import * as Y from 'yjs';
import { bytesToBase64 } from '../base64';
import type { BackupDocument } from '../backupExport';
import { buildBackup } from '../backup/buildBackup';
import { benchId, textPage } from './benchPages';

const PAGES = Number(process.env.VELINTO_BENCH_BACKUP_PAGES ?? 2000);
const IMAGES = Number(process.env.VELINTO_BENCH_BACKUP_IMAGES ?? 200);
const IMAGE_BYTES = 150 * 1024;
const WORDS = ['toplantı', 'çalışma', 'planı', 'İstanbul', 'öğle', 'şirket', 'görüşme', 'bütçe', 'ödev', 'ılık', 'notlar', 'proje'];

const id = benchId;

/** A page of about 2 KB of text, showing image `image` when given, with two sticky notes. */
function pageState(i: number, image: number | null): string {
  const doc = textPage(i, WORDS);
  const content = doc.getXmlFragment('default');
  if (image !== null) {
    const element = new Y.XmlElement('image');
    element.setAttribute('src', `/api/files/${id(5, image)}`);
    content.push([element]);
  }
  doc.getMap('stickies').set('a', { kind: 'note', text: `not ${i}`, y: 40 });
  doc.getMap('stickies').set('b', { kind: 'note', text: 'ikinci', y: 10 });
  return bytesToBase64(Y.encodeStateAsUpdate(doc));
}

function backupDocument(): BackupDocument {
  const sections = Array.from({ length: 20 }, (_, s) => ({ id: id(2, s), notebookId: id(1, 0), parentId: null, name: `Bölüm ${s}`, color: 'blue', position: s + 1 }));
  return {
    format: 'kavrak-yedek',
    version: 1,
    app: 'Velinto',
    exportedAt: new Date().toISOString(),
    user: { email: '' },
    notebooks: [{ id: id(1, 0), name: 'Defter', position: 1 }],
    sections,
    pages: Array.from({ length: PAGES }, (_, i) => ({
      id: id(3, i),
      sectionId: id(2, i % sections.length),
      // Every fifth page is a sub-page of the one before it.
      parentId: i % 5 === 4 ? id(3, i - 20) : null,
      title: `${WORDS[i % WORDS.length]} ${i % 50}`,
      position: i,
      createdAt: null,
      contentUpdatedAt: null,
      ydoc: pageState(i, i % Math.max(1, Math.floor(PAGES / IMAGES)) === 0 ? (i / Math.floor(PAGES / IMAGES)) % IMAGES : null),
    })),
    files: Array.from({ length: IMAGES }, (_, n) => ({ id: id(5, n), name: '', mime: 'image/jpeg', size: IMAGE_BYTES })),
    lockedSections: 0,
  };
}

/** Photos do not compress: random bytes stand in for them. */
function imageBytes(): Map<string, Uint8Array> {
  const images = new Map<string, Uint8Array>();
  for (let n = 0; n < IMAGES; n++) {
    const bytes = new Uint8Array(IMAGE_BYTES);
    for (let at = 0; at < bytes.length; at += 65536) crypto.getRandomValues(bytes.subarray(at, at + 65536));
    images.set(id(5, n), bytes);
  }
  return images;
}

/** Runs `work` while a timer watches the event loop; answers its time, the longest hold and the peak memory growth. */
async function measure(work: () => Promise<unknown>): Promise<{ ms: number; longestBlockMs: number; longestGcMs: number; peakMiB: number }> {
  let longestGc = 0;
  const gcWatch = new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) longestGc = Math.max(longestGc, entry.duration);
  });
  gcWatch.observe({ entryTypes: ['gc'] });
  const base = process.memoryUsage();
  const baseBytes = base.heapUsed + base.arrayBuffers;
  let peak = 0;
  let longest = 0;
  let last = performance.now();
  let running = true;
  const tick = () => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    const usage = process.memoryUsage();
    peak = Math.max(peak, usage.heapUsed + usage.arrayBuffers - baseBytes);
    last = now;
    if (running) setTimeout(tick, 0);
  };
  setTimeout(tick, 0);
  const started = performance.now();
  await work();
  const ms = performance.now() - started;
  running = false;
  tick();
  gcWatch.disconnect();
  return { ms, longestBlockMs: longest, longestGcMs: longestGc, peakMiB: peak / 1024 / 1024 };
}

it(`builds the backup of ${PAGES} pages with ${IMAGES} images without holding the event loop`, async () => {
  const doc = backupDocument();
  const images = imageBytes();
  const options = { load: async () => doc, fetchImage: async (imageId: string) => images.get(imageId) ?? null };

  let built: Awaited<ReturnType<typeof buildBackup>> | null = null;
  const sliced = await measure(async () => (built = await buildBackup(options)));
  // The reference: the very same entries written by one zipSync call, as a build without slices would.
  const entries = unzipSync(new Uint8Array(await built!.blob.arrayBuffer()));
  const reference = await measure(async () => {
    const files: Zippable = {};
    for (const [name, bytes] of Object.entries(entries)) files[name] = [bytes, { level: name.startsWith('resimler/') ? 0 : 6 }];
    await new Promise((resolve) => setTimeout(resolve, 0));
    zipSync(files);
  });

  expect(built!.pages).toBe(PAGES);
  expect(built!.images).toBe(IMAGES);
  console.log(
    `[bench] backup: ${PAGES} pages, ${IMAGES} images, ${(built!.blob.size / 1024 / 1024).toFixed(1)} MiB archive: ` +
      `${sliced.ms.toFixed(0)} ms, peak +${sliced.peakMiB.toFixed(0)} MiB, longest event-loop hold ${sliced.longestBlockMs.toFixed(1)} ms (goal under 100 ms; longest garbage collection pause ${sliced.longestGcMs.toFixed(1)} ms); ` +
      `one zipSync of the same entries: ${reference.ms.toFixed(0)} ms, longest hold ${reference.longestBlockMs.toFixed(1)} ms ` +
      `(hold ratio ${(reference.longestBlockMs / sliced.longestBlockMs).toFixed(1)}×)`,
  );
});
