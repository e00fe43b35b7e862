import { describe, expect, it } from 'vitest';
import { postPage, startBackend, writeParagraph } from '../storage/testing/backendHelpers';
import { MemoryFolderStorage } from '../storage/testing/MemoryFolderStorage';
import { MemoryDrive } from './testing/MemoryDrive';
import { emptyState, passOver } from './testing/syncFixtures';

describe('a page deleted for good on one device', () => {
  it('disappears from the other device and the drive in that device’s next pass', async () => {
    const drive = new MemoryDrive();
    const storageA = new MemoryFolderStorage('A');
    const storageB = new MemoryFolderStorage('B');
    const a = await startBackend(storageA);
    const b = await startBackend(storageB);
    const stateA = emptyState();
    const stateB = emptyState();
    const section = a.tree.tree().sections[0];
    const page = await postPage(a, { sectionId: section.id, title: 'Gidecek' });
    await writeParagraph(a, page.id, 'metin');
    await passOver(storageA, drive, a, stateA);
    await passOver(storageB, drive, b, stateB);
    await b.refresh();
    expect(storageB.paths(`sayfalar/${page.id}`)).toHaveLength(1);
    const versions = storageB.paths(`gecmis/${page.id}`).length;
    expect(versions).toBeGreaterThan(0);

    await a.handle('DELETE', `/api/pages/${page.id}`);
    await a.handle('DELETE', `/api/pages/${page.id}?permanent=1`);
    // A's tree reaches the drive, as when A's pass stopped right after it.
    const tree = (await drive.list()).find((entry) => entry.name === 'agac/A.yjs')!;
    await drive.upload(tree.name, (await storageA.read(tree.name))!, tree);
    expect(drive.names().filter((name) => name.includes(page.id))).toHaveLength(1 + versions);

    const counters = await passOver(storageB, drive, b, stateB);
    expect(counters.removed).toBe(1 + versions);
    expect(drive.names().filter((name) => name.includes(page.id))).toEqual([]);
    expect(storageB.paths().filter((path) => path.includes(page.id))).toEqual([]);
    expect(b.tree.records().page(page.id)).toBeFalsy();
  });
});
