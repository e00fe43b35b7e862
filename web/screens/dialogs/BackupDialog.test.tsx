// @vitest-environment jsdom
import { waitFor } from '@testing-library/react';
import { unzipSync } from 'fflate';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { api } from '../../storage/ApiClient';
import type { SectionRow } from '../../state/types';
import type { SaveOutcome } from '../saveOrDownload';
import type { FakeApi } from './testing/FakeApi';
import { byText, click, dialogText, showDialogs, testStore, unmountDialogs } from './testing/dialogTest';

vi.mock('../../storage/ApiClient', async () => {
  const { FakeApi } = await import('./testing/FakeApi');
  return { api: new FakeApi() };
});
const fake = api as unknown as FakeApi;

const save = vi.hoisted(() => vi.fn<(fileName: string, blob: Blob) => Promise<SaveOutcome>>());
vi.mock('../saveOrDownload', () => ({ saveOrDownload: save }));

const EXPORT = {
  format: 'kavrak-yedek',
  version: 1,
  app: 'Velinto',
  exportedAt: '2026-05-03T10:00:00.000Z',
  user: { email: '' },
  notebooks: [{ id: 'n1', name: 'Defter', position: 1 }],
  sections: [{ id: 's1', notebookId: 'n1', parentId: null, name: 'Bölüm', color: 'blue', position: 1 }],
  pages: [{ id: 'p1', sectionId: 's1', parentId: null, title: 'Sayfa', position: 1, createdAt: null, contentUpdatedAt: null, ydoc: null }],
  files: [],
  lockedSections: 0,
};

const section = (id: string, lock?: 'open' | 'closed', parentId: string | null = null): SectionRow => ({ id, notebookId: 'n1', parentId, name: id, color: 'blue', position: 1, ...(lock && { lock }) });

async function openBackup(sections: SectionRow[] = []) {
  const store = testStore(fake, { sections });
  store.openDialog({ type: 'backup' });
  await showDialogs(store);
  return store;
}

const line = () => document.querySelector('[role="status"], [role="alert"]')?.textContent ?? null;

describe('BackupDialog', () => {
  beforeEach(() => {
    fake.reset();
    fake.on('GET', '/api/export', EXPORT);
    save.mockReset();
  });
  afterEach(() => unmountDialogs());

  it('tells which locked sections stay out and which go in unsealed', async () => {
    await openBackup([section('a', 'closed'), section('b', 'closed'), section('c', 'open'), section('d'), section('e', undefined, 'a')]);
    expect(dialogText()).toContain('Kilitli 2 bölüm yedeğe girmez. Girmesini istiyorsan önce o bölümün kilidini aç.');
    expect(dialogText()).toContain('Kilidi açık 1 şifreli bölüm yedeğe şifresiz girer: yedek dosyasını açan herkes okuyabilir.');
    unmountDialogs();
    await openBackup([section('d')]);
    expect(dialogText()).not.toContain('Kilitli');
    expect(dialogText()).not.toContain('Kilidi açık');
  });

  it('saves the archive and tells what it holds, then offers to download again', async () => {
    save.mockResolvedValue({ kind: 'saved', path: '/home/ada/Velinto yedek.zip' });
    await openBackup();
    await click(byText('Yedeği indir'));
    await waitFor(() => expect(line()).toBe('Yedek kaydedildi: 1 sayfa, 0 resim (/home/ada/Velinto yedek.zip).'));
    const [fileName, blob] = save.mock.calls[0];
    expect(fileName).toBe('Velinto yedek 2026-05-03.zip');
    expect(Object.keys(unzipSync(new Uint8Array(await blob.arrayBuffer()))).sort()).toEqual(['BENIOKU.txt', 'sayfalar/Defter/Bölüm/Sayfa.md', 'yedek.json']);
    expect(byText('Yeniden indir')).toBeTruthy();
    expect(byText('Kapat', '.dialog-foot button')).toBeTruthy();
  });

  it('shows the progress while it works', async () => {
    let answer: (value: unknown) => void = () => undefined;
    fake.on('GET', '/api/export', () => new Promise((resolve) => (answer = resolve)));
    save.mockResolvedValue({ kind: 'downloaded' });
    await openBackup();
    await click(byText('Yedeği indir'));
    expect(line()).toBe('Notlar alınıyor…');
    expect((byText('Hazırlanıyor…') as HTMLButtonElement).disabled).toBe(true);
    answer(structuredClone(EXPORT));
    await waitFor(() => expect(line()).toBe('Yedek kaydedildi: 1 sayfa, 0 resim (Velinto yedek 2026-05-03.zip).'));
  });

  it('ends silently when the save is cancelled and shows a failure as an alert', async () => {
    save.mockResolvedValue({ kind: 'cancelled' });
    await openBackup();
    await click(byText('Yedeği indir'));
    await waitFor(() => expect(save).toHaveBeenCalledTimes(1));
    await waitFor(() => expect(byText('Yedeği indir')).toBeTruthy());
    expect(line()).toBeNull();

    fake.fail('GET', '/api/export', 'Notlar okunamadı.');
    await click(byText('Yedeği indir'));
    await waitFor(() => expect(document.querySelector('[role="alert"]')?.textContent).toBe('Notlar okunamadı.'));
    expect(save).toHaveBeenCalledTimes(1);
  });
});
