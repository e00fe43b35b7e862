import { readFileSync } from 'node:fs';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { IDBFactory } from 'fake-indexeddb';
import { takeEarlyAnswers, takeEarlyKeptTree } from './EarlyAnswers';
import { openKeptTreeStore, TREE_DATABASE } from './indexedTreeStore';
import type { ShellInvoke } from './shellInvoke';
import { ShellFolderStorage } from './ShellFolderStorage';

const EARLY_SCRIPT = readFileSync(new URL('../static/public/early.js', import.meta.url), 'utf8');

const LISTING = [
  { yol: 'agac/d1.yjs', boyut: 3, degisim: 1 },
  { yol: 'agac/d2.yjs', boyut: 4, degisim: 2 },
  { yol: 'agac/notlar.txt', boyut: 5, degisim: 3 },
];

function shell(): ReturnType<typeof vi.fn<ShellInvoke>> {
  return vi.fn<ShellInvoke>(async (command, args) => {
    const path = (args as { yol?: string }).yol;
    if (command === 'depo_bilgi') return { klasor: '/n', cihaz: 'd1', varsayilan: true };
    if (command === 'depo_listele') return LISTING;
    if (path === 'kavrak.json') throw 'yok';
    return new TextEncoder().encode(path).buffer;
  });
}

/** Runs the page's early script against `invoke` as the bridge; answers the calls it made. */
async function runEarlyScript(invoke: ShellInvoke): Promise<void> {
  const page = globalThis as Record<string, unknown>;
  page.__kavrakInvoke = invoke;
  new Function('window', EARLY_SCRIPT)(page);
  await new Promise((resolve) => setTimeout(resolve, 0));
}

afterEach(() => {
  const page = globalThis as Record<string, unknown>;
  delete page.__kavrakInvoke;
  delete page.__velintoEarlyAnswers;
  delete page.__velintoKeptTree;
  delete page.indexedDB;
});

describe('the early script and the storage that takes its answers', () => {
  it('pre-reads the folder facts, the marker and each device file of the tree, which the start-up then takes without asking again', async () => {
    const early = shell();
    await runEarlyScript(early);
    expect(early.mock.calls.map(([command, args]) => `${command} ${JSON.stringify(args)}`)).toEqual([
      'depo_bilgi {}',
      'depo_oku {"yol":"kavrak.json"}',
      'depo_listele {"dizin":"agac","derin":false}',
      'depo_oku {"yol":"agac/d1.yjs"}',
      'depo_oku {"yol":"agac/d2.yjs"}',
    ]);

    const later = shell();
    const storage = new ShellFolderStorage(later, takeEarlyAnswers());
    expect((await storage.info()).device).toBe('d1');
    expect(await storage.read('kavrak.json')).toBeNull();
    expect((await storage.list('agac')).map((entry) => entry.path)).toEqual(LISTING.map((entry) => entry.yol));
    expect(new TextDecoder().decode((await storage.read('agac/d2.yjs'))!)).toBe('agac/d2.yjs');
    expect(new TextDecoder().decode((await storage.read('agac/d1.yjs'))!)).toBe('agac/d1.yjs');
    expect(later).not.toHaveBeenCalled();
  });

  it('hands its answers to the first storage only', async () => {
    await runEarlyScript(shell());
    takeEarlyAnswers();
    const later = shell();
    await new ShellFolderStorage(later, takeEarlyAnswers()).info();
    expect(later).toHaveBeenCalledWith('depo_bilgi', {});
  });

  it('does nothing outside the shell', async () => {
    new Function('window', EARLY_SCRIPT)(globalThis);
    const later = shell();
    await new ShellFolderStorage(later, takeEarlyAnswers()).list('agac');
    expect(later).toHaveBeenCalledOnce();
  });

  it('reads the tree listing kept for the folder it is told of, and leaves a missing database for the service to make', async () => {
    const page = globalThis as Record<string, unknown>;
    const factory = new IDBFactory();
    page.indexedDB = factory;
    await runEarlyScript(shell());
    takeEarlyAnswers();
    expect(await takeEarlyKeptTree()).toBeNull();
    expect((await factory.databases()).map((db) => db.name)).not.toContain(TREE_DATABASE);

    const record = { signature: 'imza', tree: '[[],[],[]]' };
    await (await openKeptTreeStore(factory))!.put('/n', record);
    await runEarlyScript(shell());
    expect(await takeEarlyKeptTree()).toEqual({ folder: '/n', value: record });
    expect(takeEarlyKeptTree()).toBeNull();
  });
});
