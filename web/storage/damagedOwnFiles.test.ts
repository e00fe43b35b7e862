import { describe, expect, it } from 'vitest';
import type { FolderStorage } from './FolderStorage';
import { DAMAGED_INFIX, PAGES_DIR, TREE_DIR } from './folderLayout';
import { decodeFrame } from './frame';
import type { LocalBackend } from './LocalBackend';
import { postPage, startBackend, textOf, writeParagraph } from './testing/backendHelpers';
import { SharedFolder } from './testing/SharedFolder';

type Damage = 'torn' | 'empty';
const damage = (bytes: Uint8Array, kind: Damage) => (kind === 'empty' ? new Uint8Array(0) : bytes.slice(0, Math.floor(bytes.length / 2)));

/** Device d1's view of the folder, logging the paths it writes in order. */
function logged(folder: SharedFolder, writes: string[]): FolderStorage {
  const storage = folder.device('d1');
  return { ...storage, write: (path, bytes) => (writes.push(path), storage.write(path, bytes)) };
}

/** Starts d1 again on the folder; answers it with the notices it gave and the paths it wrote. */
async function restart(folder: SharedFolder) {
  const writes: string[] = [];
  const backend = await startBackend(logged(folder, writes));
  const notices: string[] = [];
  backend.onNotice((message) => notices.push(message));
  return { backend, notices, writes };
}

/**
 * Folder d1 started: its welcome notebook, a notebook "Kitaplar" and a page "Okunacaklar" whose
 * text "birinci cihazdan" d1 saved, and a snapshot of d1 holding it. With a second device,
 * d2 wrote "ikinci cihazdan" into the page before d1 did, and d2's tree file holds everything but
 * the notebook "Son defter" that d1 made last.
 */
async function prepare(devices: 1 | 2): Promise<{ folder: SharedFolder; pageId: string }> {
  const folder = new SharedFolder();
  const a = await startBackend(folder.device('d1'));
  await a.handle('POST', '/api/notebooks', { name: 'Kitaplar' });
  const section = a.tree.tree().sections[0].id;
  const pageId = (await postPage(a, { sectionId: section, title: 'Okunacaklar' })).id;
  if (devices === 2) {
    const b = await startBackend(folder.device('d2'));
    await writeParagraph(b, pageId, 'ikinci cihazdan');
    await b.tree.touchContent(pageId, 0, new Date().toISOString());
    a.stop();
    await a.refresh();
  }
  await writeParagraph(a, pageId, 'birinci cihazdan');
  // The first save took one only without d2's snapshot newer than ten minutes.
  if (devices === 2) await a.withPage(pageId, (page) => a.snapshot(pageId, page.doc, 'Okunacaklar', true));
  await a.handle('POST', '/api/notebooks', { name: 'Son defter' });
  a.stop();
  return { folder, pageId };
}

const notebooks = (backend: LocalBackend) => backend.tree.tree().notebooks.map((notebook) => notebook.name).sort();

describe("this device's own file that exists but does not decode", () => {
  const cases: { file: 'tree' | 'page'; kind: Damage; devices: 1 | 2; rebuilt: string[] }[] = [
    { file: 'tree', kind: 'torn', devices: 1, rebuilt: [] },
    { file: 'tree', kind: 'torn', devices: 2, rebuilt: ['Defterim', 'Kitaplar'] },
    { file: 'tree', kind: 'empty', devices: 2, rebuilt: ['Defterim', 'Kitaplar'] },
    { file: 'page', kind: 'torn', devices: 1, rebuilt: ['birinci cihazdan'] },
    { file: 'page', kind: 'torn', devices: 2, rebuilt: ['ikinci cihazdan', 'birinci cihazdan'] },
    { file: 'page', kind: 'empty', devices: 1, rebuilt: ['birinci cihazdan'] },
    { file: 'page', kind: 'empty', devices: 2, rebuilt: ['ikinci cihazdan', 'birinci cihazdan'] },
  ];

  it.each(cases)('$kind $file file, $devices device(s): kept aside before a new one is written, the user told, rebuilt from what else holds it', async ({ file, kind, devices, rebuilt }) => {
    const { folder, pageId } = await prepare(devices);
    const dir = file === 'tree' ? TREE_DIR : `${PAGES_DIR}/${pageId}`;
    const own = `${dir}/d1.yjs`;
    const damaged = damage(folder.files.files.get(own)!.bytes, kind);
    folder.files.put(own, damaged);

    const { backend, notices, writes } = await restart(folder);
    if (file === 'tree') {
      expect(notebooks(backend)).toEqual(rebuilt);
    } else {
      await backend.withPage(pageId, (page) => page.flush());
      const text = await textOf(backend, pageId);
      for (const line of rebuilt) expect(text).toContain(line);
    }

    const asides = folder.files.paths(dir).filter((path) => path.startsWith(`${own}${DAMAGED_INFIX}`));
    expect(asides).toHaveLength(1);
    const [aside] = asides;
    expect(aside).toMatch(/\.yjs\.bozuk-\d{13}$/);
    expect(folder.files.files.get(aside)!.bytes).toEqual(damaged);
    // Kept before anything replaced it, then replaced by a whole new file.
    expect(writes.indexOf(aside)).toBeGreaterThanOrEqual(0);
    expect(writes.indexOf(own)).toBeGreaterThan(writes.indexOf(aside));
    expect(decodeFrame(folder.files.files.get(own)!.bytes)).not.toBeNull();
    expect(notices).toHaveLength(1);
    expect(notices[0]).toContain(aside);
    expect(notices[0]).toContain('/notlar');
    expect(notices[0]).toContain(file === 'tree' ? 'Defter listesinin' : '"Okunacaklar" sayfasının');

    // The copy stays out of every reading: a later start neither merges it nor keeps it aside again.
    const again = await restart(folder);
    expect(again.notices).toEqual([]);
    expect(folder.files.paths(dir).filter((path) => path.includes(DAMAGED_INFIX))).toEqual([aside]);
    if (file === 'tree') expect(notebooks(again.backend)).toEqual(rebuilt);
  });

  it('a one-device folder whose tree file is torn gets no welcome notebook over it', async () => {
    const { folder } = await prepare(1);
    folder.files.put(`${TREE_DIR}/d1.yjs`, damage(folder.files.files.get(`${TREE_DIR}/d1.yjs`)!.bytes, 'torn'));
    const { backend } = await restart(folder);
    expect(backend.tree.isEmpty()).toBe(true);
  });

  it('stays unwritten while no copy can be kept, and is kept aside once one can', async () => {
    const { folder, pageId } = await prepare(1);
    const own = `${TREE_DIR}/d1.yjs`;
    const damaged = damage(folder.files.files.get(own)!.bytes, 'torn');
    folder.files.put(own, damaged);
    const storage = folder.device('d1');
    let refuse = true;
    const backend = await startBackend({
      ...storage,
      write: (path, bytes) => (refuse && path.includes(DAMAGED_INFIX) ? Promise.reject(new Error('disk dolu')) : storage.write(path, bytes)),
    });
    expect(backend.tree.file.blocked).toBe(true);
    await expect(backend.handle('POST', '/api/notebooks', { name: 'Yeni' })).resolves.toMatchObject({ name: 'Yeni' });
    expect(folder.files.files.get(own)!.bytes).toEqual(damaged);
    refuse = false;
    folder.files.put(own, damaged);
    await backend.refresh();
    expect(backend.tree.file.blocked).toBe(false);
    expect(folder.files.paths(TREE_DIR).filter((path) => path.includes(DAMAGED_INFIX))).toHaveLength(1);
    expect(notebooks(await startBackend(folder.device('d1')))).toEqual(['Yeni']);
    expect(pageId).toBeTruthy();
  });
});
