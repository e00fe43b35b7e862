// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { notebook, section } from '../../state/testing';
import { api } from '../../storage/ApiClient';
import type { FakeApi } from './testing/FakeApi';
import { answer, byText, click, dialogText, settle, showDialogs, testStore, unmountDialogs } from './testing/dialogTest';

vi.mock('../../storage/ApiClient', async () => {
  const { FakeApi } = await import('./testing/FakeApi');
  return { api: new FakeApi() };
});
const fake = api as unknown as FakeApi;

const deletedAt = new Date(2026, 2, 5, 9, 7).toISOString();
const trashed = (id: string, title: string) => ({ id, title, deletedAt, sectionName: 'Genel › Okul', sectionColor: 'green', excerpt: '' });
const tree = { notebooks: [notebook('n1')], sections: [section('s1', 'n1')], pages: [] };

/** A trash holding `pages`, answered afresh on every listing. */
function trashHolding(pages: ReturnType<typeof trashed>[]) {
  let listed = pages;
  fake.on('GET', '/api/trash', () => ({ pages: structuredClone(listed) }));
  fake.on('GET', '/api/tree', tree);
  return { remove: (id: string) => (listed = listed.filter((p) => p.id !== id)), clear: () => (listed = []) };
}

async function openTrash() {
  const store = testStore(fake, { ...tree, notebookId: 'n1', sectionId: 's1' });
  store.openDialog({ type: 'trash' });
  await showDialogs(store);
  return store;
}

const titles = () => [...document.querySelectorAll('.dialog-row-title')].map((el) => el.textContent);
const emptyButton = () => byText('Çöp kutusunu boşalt') as HTMLButtonElement;
const toasts = (store: Awaited<ReturnType<typeof openTrash>>) => store.getState().toasts.map(({ text, kind }) => ({ text, kind }));

describe('TrashDialog', () => {
  beforeEach(() => fake.reset());
  afterEach(() => unmountDialogs());

  it('lists deleted pages with their section and time, and offers emptying only with pages', async () => {
    trashHolding([trashed('p1', 'Alışveriş'), trashed('p2', '   ')]);
    await openTrash();
    expect(titles()).toEqual(['Alışveriş', 'Adsız sayfa']);
    expect(document.querySelector('.dialog-row-meta')!.textContent).toBe('Genel › Okul · 5 Mar 09:07 tarihinde silindi');
    expect(byText('Kalıcı olarak sil: Adsız sayfa').getAttribute('title')).toBe('Kalıcı olarak sil');
    expect(emptyButton().disabled).toBe(false);
  });

  it.each([
    ['while loading', () => fake.on('GET', '/api/trash', () => new Promise(() => undefined)), 'Yükleniyor…'],
    ['with an empty trash', () => trashHolding([]), 'Çöp kutusu boş.'],
    ['when listing fails', () => fake.fail('GET', '/api/trash', 'Çöp kutusu okunamadı.'), 'Çöp kutusu okunamadı.'],
  ])('shows a line and cannot be emptied %s', async (_name, arrange, line) => {
    arrange();
    await openTrash();
    expect(dialogText()).toContain(line);
    expect(emptyButton().disabled).toBe(true);
  });

  it('restores a page, reloads tree and list, and says so', async () => {
    const trash = trashHolding([trashed('p1', 'Alışveriş'), trashed('p2', 'Tatil')]);
    fake.on('POST', '/api/pages/p1/restore', () => {
      trash.remove('p1');
      return { ok: true };
    });
    const store = await openTrash();
    fake.calls.length = 0;
    const button = byText('Geri al', 'button', document.querySelectorAll('.dialog-row')[0]);
    button.focus();
    await click(button);
    await settle();
    expect(fake.calls.map((c) => `${c.method} ${c.path}`)).toEqual(['POST /api/pages/p1/restore', 'GET /api/tree', 'GET /api/trash']);
    expect(titles()).toEqual(['Tatil']);
    expect(toasts(store)).toEqual([{ text: 'Sayfa geri alındı.', kind: 'info' }]);
    // The focused button went with its row: focus stays in the dialog box.
    expect(document.activeElement).toBe(document.querySelector('[role="dialog"]'));
  });

  it('shows a failed restore as an error toast and keeps the list', async () => {
    trashHolding([trashed('p1', 'Alışveriş')]);
    fake.fail('POST', '/api/pages/p1/restore', 'Sayfa çöp kutusunda değil.');
    const store = await openTrash();
    await click(byText('Geri al'));
    await settle();
    expect(fake.paths('GET')).not.toContain('/api/tree');
    expect(toasts(store)).toEqual([{ text: 'Sayfa çöp kutusunda değil.', kind: 'error' }]);
    expect(titles()).toEqual(['Alışveriş']);
  });

  it.each([
    ['declined', false, null, ['Alışveriş'], []],
    ['confirmed', true, null, [], []],
    ['confirmed but failing', true, 'Silinemedi.', ['Alışveriş'], [{ text: 'Silinemedi.', kind: 'error' }]],
  ])('asks before deleting for good and opens the trash again when %s', async (_name, confirmed, failure, left, shownToasts) => {
    const trash = trashHolding([trashed('p1', 'Alışveriş')]);
    if (failure) fake.fail('DELETE', '/api/pages/p1?permanent=1', failure);
    else fake.on('DELETE', '/api/pages/p1?permanent=1', () => (trash.remove('p1'), { ok: true }));
    const store = await openTrash();
    await click(byText('Kalıcı olarak sil: Alışveriş'));
    expect(store.getState().dialog).toMatchObject({
      type: 'confirm',
      title: 'Kalıcı olarak silinsin mi?',
      message: '"Alışveriş" ve geçmiş kopyaları kalıcı olarak silinir. Bu işlem geri alınamaz.',
      confirmText: 'Kalıcı olarak sil',
      danger: true,
    });
    await answer(store, confirmed);
    expect(fake.paths('DELETE')).toEqual(confirmed ? ['/api/pages/p1?permanent=1'] : []);
    expect(store.getState().dialog).toEqual({ type: 'trash' });
    expect(titles()).toEqual(left);
    expect(toasts(store)).toEqual(shownToasts);
  });

  it.each([
    ['declined', false, null, ['Alışveriş', 'Tatil'], []],
    ['confirmed', true, null, [], [{ text: 'Çöp kutusu boşaltıldı.', kind: 'info' }]],
    ['confirmed but failing', true, 'Boşaltılamadı.', ['Alışveriş', 'Tatil'], [{ text: 'Boşaltılamadı.', kind: 'error' }]],
  ])('asks before emptying the trash and opens it again when %s', async (_name, confirmed, failure, left, shownToasts) => {
    const trash = trashHolding([trashed('p1', 'Alışveriş'), trashed('p2', 'Tatil')]);
    if (failure) fake.fail('DELETE', '/api/trash', failure);
    else fake.on('DELETE', '/api/trash', () => (trash.clear(), { ok: true, deleted: 2 }));
    const store = await openTrash();
    await click(emptyButton());
    expect(store.getState().dialog).toMatchObject({
      type: 'confirm',
      title: 'Çöp kutusu boşaltılsın mı?',
      message: 'Çöp kutusundaki 2 sayfa kalıcı olarak silinir. Bu işlem geri alınamaz.',
      confirmText: 'Çöp kutusunu boşalt',
      danger: true,
    });
    await answer(store, confirmed);
    expect(fake.paths('DELETE')).toEqual(confirmed ? ['/api/trash'] : []);
    expect(store.getState().dialog).toEqual({ type: 'trash' });
    expect(titles()).toEqual(left);
    expect(toasts(store)).toEqual(shownToasts);
  });

  it('does not push aside a dialog opened while the question was open', async () => {
    trashHolding([trashed('p1', 'Alışveriş')]);
    const store = await openTrash();
    await click(byText('Kalıcı olarak sil: Alışveriş'));
    await act(async () => void store.promptDialog({ title: 'Yeni bölüm', label: 'Bölümün adı' }));
    await settle();
    expect(store.getState().dialog).toMatchObject({ type: 'prompt' });
    expect(fake.paths('DELETE')).toEqual([]);
  });

  it('closes with its footer button', async () => {
    trashHolding([]);
    const store = await openTrash();
    await click(byText('Kapat', '.dialog-foot button'));
    expect(store.getState().dialog).toBeNull();
  });
});
