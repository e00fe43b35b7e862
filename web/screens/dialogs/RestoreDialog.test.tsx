// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { api } from '../../storage/ApiClient';
import type { FakeApi } from './testing/FakeApi';
import { byText, click, dialogText, settle, showDialogs, testStore, unmountDialogs } from './testing/dialogTest';

vi.mock('../../storage/ApiClient', async () => {
  const { FakeApi } = await import('./testing/FakeApi');
  return { api: new FakeApi() };
});
const fake = api as unknown as FakeApi;

const id = (n: number) => `cccccccc-0000-4000-8000-${n.toString().padStart(12, '0')}`;

/** A bare backup document with `pages` empty pages in one section and a page whose section is missing. */
function backupFile(pages: number): File {
  const doc = {
    format: 'kavrak-yedek',
    version: 1,
    exportedAt: '2026-05-03T10:00:00.000Z',
    notebooks: [{ id: id(0), name: 'Arşiv', position: 1 }],
    sections: [{ id: id(1), notebookId: id(0), parentId: null, name: 'Bölüm', position: 1 }],
    pages: [
      ...Array.from({ length: pages }, (_, i) => ({ id: id(10 + i), sectionId: id(1), parentId: null, title: `S${i}`, position: i, ydoc: null })),
      { id: id(9), sectionId: id(8), parentId: null, title: 'Yetim', position: 1, ydoc: null },
    ],
  };
  return new File([JSON.stringify(doc)], 'yedek.json', { type: 'application/json' });
}

/** Answers the import with the batch's counts and the tree with the notebooks imported so far. */
function serveImports(failOnCall?: number) {
  const notebooks: { id: string; name: string; position: number }[] = [];
  let calls = 0;
  fake.on('POST', '/api/import', (body: unknown) => {
    const batch = body as { notebooks?: { id: string; name: string }[]; sections?: unknown[]; pages: unknown[] };
    if (++calls === failOnCall) throw new Error('Disk dolu.');
    for (const notebook of batch.notebooks ?? []) notebooks.push({ ...notebook, position: notebooks.length + 1 });
    return { ok: true, notebooks: batch.notebooks?.length ?? 0, sections: batch.sections?.length ?? 0, pages: batch.pages.length };
  });
  fake.on('GET', '/api/tree', () => ({ notebooks: [...notebooks], sections: [], pages: [] }));
  fake.on('POST', '/api/import?restore=begin', { ok: true });
  fake.on('POST', '/api/import?restore=end', { ok: true });
}

const importCalls = () => fake.calls.filter((call) => call.path.startsWith('/api/import')).map((call) => call.path);

async function openRestore() {
  const store = testStore(fake);
  store.openDialog({ type: 'restore' });
  await showDialogs(store);
  return store;
}

async function choose(file: File) {
  const input = document.querySelector<HTMLInputElement>('input[type="file"]')!;
  Object.defineProperty(input, 'files', { value: [file], configurable: true });
  await act(async () => input.dispatchEvent(new Event('change', { bubbles: true })));
}

const line = () => document.querySelector('[role="status"], [role="alert"]')?.textContent ?? null;

describe('RestoreDialog', () => {
  beforeEach(() => fake.reset());
  afterEach(() => unmountDialogs());

  it('restores the chosen file, selects the new notebook and tells what was added', async () => {
    serveImports();
    const store = await openRestore();
    expect(dialogText()).toContain('Yedekteki defterler yeni defterler olarak eklenir');
    expect(document.querySelector('input[type="file"]')!.getAttribute('accept')).toBe('.zip,.json,application/zip,application/json');
    expect((byText('Geri yükle') as HTMLButtonElement).disabled).toBe(true);

    await choose(backupFile(2));
    await click(byText('Geri yükle'));
    await settle();

    expect(line()).toBe('Geri yüklendi: 1 defter, 1 bölüm ve konu, 2 sayfa, 0 resim. Yeni defter: Arşiv (yedek 3 May). 1 sayfa yedekte bölümü olmadığı için atlandı.');
    expect(store.getState().notebookId).toBe(store.getState().notebooks[0].id);
    expect(store.getState().notebooks[0].name).toBe('Arşiv (yedek 3 May)');
    // The service keeps a record of the restore from before its first batch until it ended.
    expect(importCalls()).toEqual(['/api/import?restore=begin', '/api/import', '/api/import?restore=end']);
    expect((byText('Geri yükle') as HTMLButtonElement).disabled).toBe(true);
    expect(byText('Kapat', '.dialog-foot button')).toBeTruthy();
  });

  it('after a failure past the first batch says that part was added, and reloads the tree', async () => {
    serveImports(2);
    await openRestore();
    await choose(backupFile(201));
    await click(byText('Geri yükle'));
    await settle();
    expect(document.querySelector('[role="alert"]')?.textContent).toBe('Disk dolu. Yükleme yarıda kaldı: eklenen "(yedek …)" defterini silip yeniden deneyebilirsin.');
    expect(fake.paths('GET')).toContain('/api/tree');
  });

  it('shows a failure of the first batch without the note, and a file that is no backup', async () => {
    serveImports(1);
    await openRestore();
    await choose(backupFile(1));
    await click(byText('Geri yükle'));
    await settle();
    expect(document.querySelector('[role="alert"]')?.textContent).toBe('Disk dolu.');

    await choose(new File(['{}'], 'x.json'));
    await click(byText('Geri yükle'));
    await settle();
    expect(document.querySelector('[role="alert"]')?.textContent).toBe('Bu dosya bir yedek değil.');
  });
});
