// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { notebook, page, section } from '../../state/testing';
import { api } from '../../storage/ApiClient';
import type { FakeApi } from './testing/FakeApi';
import { answer, byText, click, dialogText, settle, showDialogs, testStore, unmountDialogs } from './testing/dialogTest';

vi.mock('../../storage/ApiClient', async () => {
  const { FakeApi } = await import('./testing/FakeApi');
  return { api: new FakeApi() };
});
const fake = api as unknown as FakeApi;

const PAGE = '0b0e5a4c-3f1e-4c59-9d0a-6f2f6a1d2c11';
const VERSIONS = `/api/pages/${PAGE}/versions`;
const at = (day: number, hour: number) => new Date(2026, 0, day, hour, 5).toISOString();
const versions = [
  { id: 'v2', createdAt: at(12, 16), title: 'Plan', excerpt: 'İkinci hâli' },
  { id: 'v1', createdAt: at(3, 8), title: 'Plan', excerpt: '' },
];

async function openHistory(title = 'Plan') {
  const store = testStore(fake, {
    notebooks: [notebook('n1')],
    sections: [section('s1', 'n1')],
    pages: [{ ...page(PAGE, 's1'), title }],
    notebookId: 'n1',
  });
  store.openDialog({ type: 'history', pageId: PAGE });
  await showDialogs(store);
  return store;
}

const rowTexts = () => [...document.querySelectorAll('.dialog-row')].map((row) => row.querySelector('.dialog-row-text')!.textContent);

describe('HistoryDialog', () => {
  beforeEach(() => fake.reset());
  afterEach(() => unmountDialogs());

  it('lists the versions as answered, each with its date and excerpt', async () => {
    fake.on('GET', VERSIONS, { versions });
    await openHistory('  ');
    expect(document.querySelector('h2')!.textContent).toBe('Sayfa geçmişi: Adsız sayfa');
    expect(rowTexts()).toEqual(['12 Oca 16:05İkinci hâli', '3 Oca 08:05Boş sayfa']);
  });

  it.each([
    ['while loading', () => fake.on('GET', VERSIONS, () => new Promise(() => undefined)), 'Yükleniyor…'],
    ['without versions', () => fake.on('GET', VERSIONS, { versions: [] }), 'Henüz kopya yok. Sayfa düzenlendikçe yaklaşık 10 dakikada bir kopya alınır.'],
    ['when listing fails', () => fake.fail('GET', VERSIONS, 'Geçmiş okunamadı.'), 'Geçmiş okunamadı.'],
  ])('shows a line %s', async (_name, arrange, line) => {
    arrange();
    await openHistory();
    expect(dialogText()).toContain(line);
    expect(rowTexts()).toEqual([]);
  });

  it('asks before returning to a version, then restores it and says so', async () => {
    fake.on('GET', VERSIONS, { versions });
    fake.on('POST', `${VERSIONS}/v1/restore`, { ok: true });
    const store = await openHistory();
    await click(document.querySelectorAll<HTMLElement>('.dialog-row button')[1]);
    expect(store.getState().dialog).toMatchObject({
      type: 'confirm',
      title: 'Bu kopyaya dönülsün mü?',
      message: 'Sayfa 3 Oca 08:05 tarihindeki hâline döner. Şimdiki hâli de geçmişe eklenir; istersen ona geri dönebilirsin.',
      confirmText: 'Bu kopyaya dön',
    });
    await answer(store, true);
    expect(fake.paths('POST')).toEqual([`${VERSIONS}/v1/restore`]);
    expect(store.getState().toasts.map((t) => [t.text, t.kind])).toEqual([['Sayfa seçilen kopyaya döndürüldü.', 'info']]);
    expect(store.getState().dialog).toBeNull();
  });

  it('opens the history of the same page again when the question is declined', async () => {
    fake.on('GET', VERSIONS, { versions });
    const store = await openHistory();
    await click(byText('Bu kopyaya dön', 'button', document.querySelectorAll('.dialog-row')[0]));
    await answer(store, false);
    expect(fake.paths('POST')).toEqual([]);
    expect(store.getState().dialog).toEqual({ type: 'history', pageId: PAGE });
    expect(fake.paths('GET')).toEqual([VERSIONS, VERSIONS]);
    expect(rowTexts()).toHaveLength(2);
  });

  it('shows a failed restore as an error toast', async () => {
    fake.on('GET', VERSIONS, { versions });
    fake.fail('POST', `${VERSIONS}/v2/restore`, 'Kopya okunamadı.');
    const store = await openHistory();
    await click(byText('Bu kopyaya dön', 'button', document.querySelectorAll('.dialog-row')[0]));
    await answer(store, true);
    expect(store.getState().toasts.map((t) => [t.text, t.kind])).toEqual([['Kopya okunamadı.', 'error']]);
  });
});
