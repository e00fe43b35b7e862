// A sync pass when nothing changed, over 10,000 files already in line on both sides: the
// requests it makes (the goal is the listing alone) and its local time beyond listing both sides.
import { expect, it } from 'vitest';
import { MemoryFolderStorage } from '../../storage/testing/MemoryFolderStorage';
import { MemoryDrive } from '../testing/MemoryDrive';
import { emptyState, FakeNotes, passOver, wordsFile } from '../testing/syncFixtures';

const FILES = Number(process.env.VELINTO_BENCH_SYNC_FILES ?? 10_000);
const ROUNDS = 5;

function uuid(i: number): string {
  return `00000000-0000-4000-8000-${i.toString(16).padStart(12, '0')}`;
}

/** Pages with two devices' files and two versions each, and images, to `FILES` files in all. */
function fill(storage: MemoryFolderStorage): void {
  const page = wordsFile(['sayfa']);
  for (let i = 0; storage.files.size < FILES; i++) {
    const id = uuid(i);
    const paths = [`sayfalar/${id}/A.yjs`, `sayfalar/${id}/B.yjs`, `gecmis/${id}/${1700000000000 + i}-A.yjs`, `resimler/${id}.png`];
    for (const path of paths) if (storage.files.size < FILES) storage.put(path, page);
  }
}

it(`a pass with nothing changed over ${FILES} files`, { timeout: 600_000 }, async () => {
  const storage = new MemoryFolderStorage('B');
  const drive = new MemoryDrive();
  const notes = new FakeNotes();
  const state = emptyState();
  fill(storage);
  await passOver(storage, drive, notes, state);

  let passBest = Infinity;
  let listBest = Infinity;
  for (let round = 0; round < ROUNDS; round++) {
    let started = performance.now();
    await Promise.all([drive.list(), storage.list('agac'), storage.list('sayfalar', true), storage.list('gecmis', true), storage.list('resimler'), storage.list('')]);
    listBest = Math.min(listBest, performance.now() - started);
    const before = { ...drive.calls };
    started = performance.now();
    const counters = await passOver(storage, drive, notes, state);
    passBest = Math.min(passBest, performance.now() - started);
    expect(counters).toEqual({ uploaded: 0, downloaded: 0, merged: 0, removed: 0, skipped: [] });
    expect(drive.calls).toEqual({ ...before, list: before.list + 1 });
  }
  console.log(
    `sync pass, nothing changed, ${FILES} files: requests = 1 listing; listing both sides ${listBest.toFixed(1)} ms, ` +
      `whole pass ${passBest.toFixed(1)} ms, beyond the listing ${(passBest - listBest).toFixed(1)} ms (goal ≤ 50 ms)`,
  );
});
