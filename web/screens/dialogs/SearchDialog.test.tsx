// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { notebook, page, section } from '../../state/testing';
import type { PageRow } from '../../state/types';
import { api } from '../../storage/ApiClient';
import { REASK_MS, SEARCH_WAIT_MS } from './SearchDialog';
import type { FakeApi } from './testing/FakeApi';
import { byText, click, dialogText, keyDown, settle, showDialogs, testStore, typeInto, unmountDialogs } from './testing/dialogTest';

vi.mock('../../storage/ApiClient', async () => {
  const { FakeApi } = await import('./testing/FakeApi');
  return { api: new FakeApi() };
});
const fake = api as unknown as FakeApi;

function edited(id: string, sectionId: string, contentUpdatedAt: string | null, updatedAt = '2026-01-01T00:00:00.000Z'): PageRow {
  return { ...page(id, sectionId), title: `Sayfa ${id}`, contentUpdatedAt, updatedAt };
}

const sections = [
  section('s1', 'n1', 1, null, { name: 'Genel', color: 'purple' }),
  section('sub', 'n1', 1, 's1', { name: 'Okul', color: 'green' }),
];

function openSearch(pages: PageRow[] = []) {
  const store = testStore(fake, { notebooks: [notebook('n1')], sections, pages, notebookId: 'n1', sectionId: 's1' });
  store.openDialog({ type: 'search' });
  return store;
}

const field = () => document.querySelector<HTMLInputElement>('input[aria-label="Sayfa, not ya da post-it ara"]')!;
const rows = () => [...document.querySelectorAll<HTMLElement>('[role="option"]')];
const activeRow = () => rows().findIndex((row) => row.getAttribute('aria-selected') === 'true');
const rowTitles = () => rows().map((row) => row.querySelector('.search-result-title')!.textContent);

/** A search answer the test settles itself. */
function deferred() {
  let resolve!: (value: unknown) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

const result = (id: string, extra: Record<string, string> = {}) => ({
  id,
  sectionId: 's1',
  title: `Sonuç ${id}`,
  where: 'text',
  before: '',
  match: '',
  after: '',
  ...extra,
});

async function wait(ms: number) {
  await act(async () => {
    vi.advanceTimersByTime(ms);
  });
  await settle();
}

describe('SearchDialog', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    fake.reset();
  });
  afterEach(() => {
    unmountDialogs();
    vi.useRealTimers();
  });

  it('lists the 8 most recently edited pages below two characters, without asking', async () => {
    const pages = [
      edited('a', 's1', '2026-03-01T10:00:00.000Z'),
      edited('b', 's1', null, '2026-03-09T10:00:00.000Z'), // no content time: its update time counts
      edited('c', 'sub', '2026-03-05T10:00:00.000Z'),
      ...['d', 'e', 'f', 'g', 'h', 'i', 'j'].map((id, n) => edited(id, 's1', `2026-02-0${n + 1}T10:00:00.000Z`)),
    ];
    await showDialogs(openSearch(pages));
    expect(dialogText()).toContain('Son düzenlenenler');
    expect(rowTitles()).toEqual(['Sayfa b', 'Sayfa c', 'Sayfa a', 'Sayfa j', 'Sayfa i', 'Sayfa h', 'Sayfa g', 'Sayfa f']);
    // A sub-section's page is labelled with both names, and recent pages carry no match place.
    expect(rows()[1].querySelector('.search-result-where')!.textContent).toBe('Genel › Okul');

    await typeInto(field(), ' x ');
    await wait(1000);
    expect(fake.calls).toEqual([]);
    expect(rowTitles()).toHaveLength(8);
  });

  it('asks once, 180 ms after the last change, with the trimmed text URL-encoded', async () => {
    fake.on('GET', '/api/search?q=%C3%A7ay%20%26%20kek', { results: [result('r1')] });
    await showDialogs(openSearch());
    await typeInto(field(), 'ça');
    await wait(SEARCH_WAIT_MS - 60);
    await typeInto(field(), ' çay & kek ');
    await wait(SEARCH_WAIT_MS - 1);
    expect(fake.calls).toEqual([]);
    expect(dialogText()).toContain('Aranıyor…');
    expect(dialogText()).not.toContain('Son düzenlenenler');

    await wait(1);
    expect(fake.paths('GET')).toEqual(['/api/search?q=%C3%A7ay%20%26%20kek']);
    expect(rowTitles()).toEqual(['Sonuç r1']);
    expect(dialogText()).not.toContain('Aranıyor…');
  });

  it.each([
    ['the older answer comes last', [1, 0]],
    ['the older answer comes first', [0, 1]],
  ])('drops the answer to an abandoned text when %s', async (_name, order) => {
    const answers = [deferred(), deferred()];
    fake.on('GET', '/api/search?q=ab', () => answers[0].promise);
    fake.on('GET', '/api/search?q=abc', () => answers[1].promise);
    await showDialogs(openSearch());
    await typeInto(field(), 'ab');
    await wait(SEARCH_WAIT_MS);
    await typeInto(field(), 'abc');
    await wait(SEARCH_WAIT_MS);
    expect(fake.paths('GET')).toEqual(['/api/search?q=ab', '/api/search?q=abc']);

    const payloads = [{ results: [result('old')] }, { results: [result('new')] }];
    for (const which of order) {
      answers[which].resolve(payloads[which]);
      await settle();
      if (which === 0) expect(rowTitles()).not.toContain('Sonuç old');
    }
    expect(rowTitles()).toEqual(['Sonuç new']);
  });

  it('says nothing was found for an empty answer and for a failed request alike', async () => {
    fake.on('GET', '/api/search?q=yok', { results: [] });
    fake.fail('GET', '/api/search?q=bozuk', 'Arama çöktü.');
    await showDialogs(openSearch([edited('a', 's1', null)]));
    await typeInto(field(), 'yok');
    await wait(SEARCH_WAIT_MS);
    expect(dialogText()).toContain('"yok" için sonuç bulunamadı.');
    expect(rows()).toEqual([]);

    await typeInto(field(), 'bozuk');
    await wait(SEARCH_WAIT_MS);
    expect(dialogText()).toContain('"bozuk" için sonuç bulunamadı.');
    expect(dialogText()).not.toContain('Arama çöktü.');
  });

  it('shows where each result matched and the match inside its text', async () => {
    fake.on('GET', '/api/search?q=elma', {
      results: [
        result('t', { where: 'title', title: '  ', after: 'baştaki metin' }),
        result('x', { where: 'text', sectionId: 'sub', before: '…yeşil ', match: 'elma', after: ' ağacı' }),
        result('s', { where: 'sticky', before: 'not: ', match: 'Elma', after: '' }),
      ],
    });
    await showDialogs(openSearch());
    await typeInto(field(), 'elma');
    await wait(SEARCH_WAIT_MS);
    const shown = rows().map((row) => ({
      title: row.querySelector('.search-result-title')!.textContent,
      where: row.querySelector('.search-result-where')!.textContent,
      snippet: row.querySelector('.search-result-snippet')?.textContent ?? null,
      mark: row.querySelector('mark')?.textContent ?? null,
    }));
    expect(shown).toEqual([
      { title: 'Adsız sayfa', where: 'Genel · başlıkta', snippet: 'baştaki metin', mark: null },
      { title: 'Sonuç x', where: 'Genel › Okul · metinde', snippet: '…yeşil elma ağacı', mark: 'elma' },
      { title: 'Sonuç s', where: "Genel · post-it'te", snippet: 'not: Elma', mark: 'Elma' },
    ]);
  });

  it('moves the highlight cyclically with the arrows, resets it on a new answer, and opens with Enter', async () => {
    const pages = ['p1', 'p2', 'p3'].map((id) => edited(id, 's1', null));
    fake.on('GET', '/api/search?q=sa', { results: ['p1', 'p2', 'p3'].map((id) => result(id)) });
    fake.on('GET', '/api/search?q=say', { results: ['p3', 'p2'].map((id) => result(id)) });
    const store = openSearch(pages);
    await showDialogs(store);
    await typeInto(field(), 'sa');
    await wait(SEARCH_WAIT_MS);
    expect(activeRow()).toBe(0);
    const moves: number[] = [];
    for (const key of ['ArrowUp', 'ArrowUp', 'ArrowDown', 'ArrowDown', 'ArrowDown']) {
      await keyDown(field(), key);
      moves.push(activeRow());
    }
    expect(moves).toEqual([2, 1, 2, 0, 1]);

    await typeInto(field(), 'say');
    await wait(SEARCH_WAIT_MS);
    expect(activeRow()).toBe(0);
    await keyDown(field(), 'ArrowDown');
    await keyDown(field(), 'Enter');
    expect(store.getState().dialog).toBeNull();
    expect(store.getState().activePageId).toBe('p2');
  });

  it('while the notes are indexed, says how far that came and asks again until every page was searched', async () => {
    const answers = [
      { results: [], indexed: 1240, total: 5000 },
      { results: [result('a')], indexed: 3999, total: 5000 },
      { results: [result('b'), result('a')], indexed: 5000, total: 5000 },
    ];
    let asked = 0;
    fake.on('GET', '/api/search?q=elma', () => answers[Math.min(asked++, answers.length - 1)]);
    await showDialogs(openSearch());
    await typeInto(field(), 'elma');
    await wait(SEARCH_WAIT_MS);
    // Nothing found yet is not "nothing found": the count says the search goes on.
    expect(dialogText()).toContain('Sayfalar taranıyor: 1.240 / 5.000');
    expect(dialogText()).not.toContain('sonuç bulunamadı');

    await wait(REASK_MS);
    expect(dialogText()).toContain('Sayfalar taranıyor: 3.999 / 5.000');
    expect(rowTitles()).toEqual(['Sonuç a']);

    await wait(REASK_MS);
    expect(dialogText()).not.toContain('Sayfalar taranıyor');
    expect(rowTitles()).toEqual(['Sonuç b', 'Sonuç a']);
    // Every page searched: no more asking.
    await wait(REASK_MS * 5);
    expect(fake.paths('GET')).toHaveLength(3);
  });

  it('keeps the highlighted result across answers to the same text, and stops asking for a text changed meanwhile', async () => {
    let asked = 0;
    fake.on('GET', '/api/search?q=ar', () => {
      asked++;
      return { results: (asked === 1 ? ['p1', 'p2'] : ['p0', 'p1', 'p2']).map((id) => result(id)), indexed: asked, total: 9 };
    });
    fake.on('GET', '/api/search?q=arm', { results: [], indexed: 9, total: 9 });
    await showDialogs(openSearch());
    await typeInto(field(), 'ar');
    await wait(SEARCH_WAIT_MS);
    await keyDown(field(), 'ArrowDown');
    expect(rowTitles()[activeRow()]).toBe('Sonuç p2');
    await wait(REASK_MS);
    expect(rowTitles()).toEqual(['Sonuç p0', 'Sonuç p1', 'Sonuç p2']);
    expect(rowTitles()[activeRow()]).toBe('Sonuç p2');

    await typeInto(field(), 'arm');
    await wait(SEARCH_WAIT_MS + REASK_MS * 3);
    expect(fake.paths('GET').filter((path) => path.endsWith('=ar'))).toHaveLength(2);
    expect(dialogText()).toContain('"arm" için sonuç bulunamadı.');
  });

  it('highlights a hovered result and opens a clicked one', async () => {
    const pages = ['p1', 'p2', 'p3'].map((id) => edited(id, 's1', null));
    const store = openSearch(pages);
    await showDialogs(store);
    await act(async () => {
      rows()[2].dispatchEvent(new MouseEvent('mousemove', { bubbles: true }));
    });
    expect(activeRow()).toBe(2);
    await click(byText('Sayfa p2', '.search-result-title'));
    expect(store.getState().dialog).toBeNull();
    expect(store.getState().activePageId).toBe('p2');
  });
});
