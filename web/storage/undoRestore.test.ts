import { strToU8, zipSync } from 'fflate';
import { describe, expect, it, vi } from 'vitest';
import { backupLabel } from './backup/backupLabel';
import { restoreBackup } from './backup/restoreBackup';
import { backupWiring, paragraphContent, PNG } from './backup/testing/backupFixture';
import type { FolderStorage } from './FolderStorage';
import type { LocalBackend } from './LocalBackend';
import { restoreJournalPath } from './restoreJournal';
import { startBackend } from './testing/backendHelpers';
import { MemoryFolderStorage } from './testing/MemoryFolderStorage';
import { SharedFolder } from './testing/SharedFolder';
import { undoneRestoreText } from './undoRestore';

const id = (n: number) => `bbbbbbbb-0000-4000-8000-${n.toString().padStart(12, '0')}`;
const JOURNAL = restoreJournalPath('d1');
const RESTORED = `Arşiv (${backupLabel('2026-05-03T10:00:00.000Z')})`;

/** A backup of one notebook with a section, a sub-section, 201 pages (two batches) and a picture. */
function backupZip(): Blob {
  const document = {
    format: 'kavrak-yedek',
    version: 1,
    exportedAt: '2026-05-03T10:00:00.000Z',
    notebooks: [{ id: id(0), name: 'Arşiv', position: 1 }],
    sections: [
      { id: id(1), notebookId: id(0), parentId: null, name: 'Bölüm', color: 'red', position: 1 },
      { id: id(2), notebookId: id(0), parentId: id(1), name: 'Konu', color: 'red', position: 1 },
    ],
    pages: Array.from({ length: 201 }, (_, i) => ({ id: id(100 + i), sectionId: id(i % 2 === 0 ? 1 : 2), parentId: null, title: `S${i}`, position: i, createdAt: null, contentUpdatedAt: null, ydoc: paragraphContent(`metin ${i}`) })),
  };
  return new Blob([zipSync({ 'yedek.json': strToU8(JSON.stringify(document)), [`resimler/${id(9)}.png`]: PNG }) as Uint8Array<ArrayBuffer>]);
}

type Operation = 'list' | 'read' | 'write' | 'remove';

/**
 * The notes folder of a program that is killed at the first operation `killAt` picks: that
 * operation and every later one never finish, as if the process had ended there.
 */
class KilledStorage implements FolderStorage {
  dead = false;
  constructor(
    readonly inner: FolderStorage,
    private readonly killAt: (operation: Operation, path: string) => boolean,
  ) {}
  private run<T>(operation: Operation, path: string, action: () => Promise<T>): Promise<T> {
    if (this.dead || this.killAt(operation, path)) {
      this.dead = true;
      return new Promise(() => undefined);
    }
    return action();
  }
  info() {
    return this.inner.info();
  }
  list(dir: string, deep?: boolean) {
    return this.run('list', dir, () => this.inner.list(dir, deep));
  }
  read(path: string) {
    return this.run('read', path, () => this.inner.read(path));
  }
  write(path: string, bytes: Uint8Array) {
    return this.run('write', path, () => this.inner.write(path, bytes));
  }
  remove(path: string) {
    return this.run('remove', path, () => this.inner.remove(path));
  }
}

const pageFolders = (storage: MemoryFolderStorage) => new Set([...storage.files.keys()].filter((path) => path.startsWith('sayfalar/')).map((path) => path.split('/')[1]));

function restore(backend: LocalBackend) {
  return restoreBackup({ file: backupZip(), label: backupLabel, ...backupWiring(backend) });
}

describe('a restore killed midway', () => {
  /** Kill points by the operation they stop at; `names` is what the next start says it removed. */
  const killPoints: { what: string; killAt: () => (operation: Operation, path: string) => boolean; names: string[] }[] = [
    { what: 'while the picture is stored', killAt: () => (op, path) => op === 'write' && path.startsWith('resimler/'), names: [] },
    { what: 'while the first batch’s page files are written', killAt: () => (op, path) => op === 'write' && path.startsWith('sayfalar/'), names: [] },
    {
      what: 'while the first batch’s records are committed, its page files written',
      killAt: () => {
        let pagesWritten = false;
        return (op, path) => {
          if (op === 'write' && path.startsWith('sayfalar/')) pagesWritten = true;
          return pagesWritten && op === 'write' && path.startsWith('agac/');
        };
      },
      names: [],
    },
    {
      what: 'while the second batch’s page files are written',
      killAt: () => {
        let committed = false;
        return (op, path) => {
          if (op === 'write' && path.startsWith('agac/')) committed = true;
          return committed && op === 'write' && path.startsWith('sayfalar/');
        };
      },
      names: [RESTORED],
    },
    { what: 'after the last batch, before its end is recorded', killAt: () => (op, path) => op === 'remove' && path === JOURNAL, names: [RESTORED] },
  ];

  it.each(killPoints)('$what: the next start removes what it added and says so', async ({ killAt, names }) => {
    const folder = new MemoryFolderStorage('d1');
    const first = await startBackend(folder);
    const before = { tree: first.tree.tree(), pages: pageFolders(folder) };
    first.stop();

    const killed = new KilledStorage(folder, killAt());
    const restoring = restore(await startBackend(killed));
    restoring.catch(() => undefined);
    await vi.waitFor(() => expect(killed.dead).toBe(true), { timeout: 30_000, interval: 20 });
    const plan = JSON.parse(new TextDecoder().decode(folder.files.get(JOURNAL)!.bytes)) as { pages: string[] };
    expect(plan.pages).toHaveLength(201);

    const next = await startBackend(folder);
    expect(next.startNotice).toBe(undoneRestoreText(names));
    expect(next.tree.tree()).toEqual(before.tree);
    expect(pageFolders(folder)).toEqual(before.pages);
    expect(folder.files.has(JOURNAL)).toBe(false);
    expect(next.purgedIds()).toEqual(expect.arrayContaining(plan.pages));
    next.stop();

    const after = await startBackend(folder);
    expect(after.startNotice).toBeNull();
  });

  it('is no restore in progress once it ended, in success or in a failure the user was told about', async () => {
    const folder = new MemoryFolderStorage('d1');
    const backend = await startBackend(folder);
    await restore(backend);
    expect(folder.files.has(JOURNAL)).toBe(false);

    const { send } = backupWiring(backend);
    let calls = 0;
    await expect(
      restoreBackup({ file: backupZip(), label: backupLabel, ...backupWiring(backend), send: (batch) => (++calls === 2 ? Promise.reject(new Error('disk dolu')) : send(batch)) }),
    ).rejects.toThrow();
    expect(folder.files.has(JOURNAL)).toBe(false);
    const next = await startBackend(folder);
    expect(next.startNotice).toBeNull();
    expect(next.tree.tree().notebooks.map((notebook) => notebook.name)).toEqual(['Defterim', RESTORED, RESTORED]);
  });

  it('keeps what came to live in the restored notebook meanwhile, with the sections and notebook holding it', async () => {
    const shared = new SharedFolder();
    const killed = new KilledStorage(shared.device('d1'), (op, path) => op === 'remove' && path === JOURNAL);
    restore(await startBackend(killed)).catch(() => undefined);
    await vi.waitFor(() => expect(killed.dead).toBe(true), { timeout: 30_000, interval: 20 });

    // Another device sharing the folder put its own page into the restored sub-section.
    const other = await startBackend(shared.device('d2'));
    const subSection = other.tree.tree().sections.find((section) => section.name === 'Konu')!;
    const theirs = await other.tree.createPage({ sectionId: subSection.id, title: 'Benim' });
    other.stop();

    const next = await startBackend(shared.device('d1'));
    expect(next.startNotice).toBe(undoneRestoreText([]));
    const view = next.tree.tree();
    expect(view.notebooks.map((notebook) => notebook.name)).toEqual(['Defterim', RESTORED]);
    expect(view.sections.filter((section) => section.notebookId !== view.notebooks[0].id).map((section) => section.name).sort()).toEqual(['Bölüm', 'Konu']);
    expect(view.pages.filter((page) => page.sectionId !== view.sections[0].id && view.sections.some((section) => section.id === page.sectionId && section.notebookId !== view.notebooks[0].id)).map((page) => page.id)).toEqual([theirs.id]);
  });
});
