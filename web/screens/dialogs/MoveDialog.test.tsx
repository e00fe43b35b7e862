// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { notebook, page, section } from '../../state/testing';
import { api } from '../../storage/ApiClient';
import { moveTargets } from './MoveDialog';
import { sectionParents } from './MoveSectionDialog';
import type { FakeApi } from './testing/FakeApi';
import { byText, click, settle, showDialogs, testStore, unmountDialogs } from './testing/dialogTest';

vi.mock('../../storage/ApiClient', async () => {
  const { FakeApi } = await import('./testing/FakeApi');
  return { api: new FakeApi() };
});
const fake = api as unknown as FakeApi;

// Notebook n1: "Genel" with the topic "Okul", the closed "Gizli" with "Banka", and "Fikirler";
// notebook n2 with "Başka", which no dialog of n1 offers.
const sections = [
  section('s1', 'n1', 1, null, { name: 'Genel', color: 'purple' }),
  section('s1a', 'n1', 1, 's1', { name: 'Okul' }),
  section('s2', 'n1', 2, null, { name: 'Gizli', lock: 'closed' }),
  section('s2a', 'n1', 1, 's2', { name: 'Banka' }),
  section('s3', 'n1', 3, null, { name: 'Fikirler', color: 'green' }),
  section('s4', 'n2', 1, null, { name: 'Başka' }),
];
const pages = [
  { ...page('topic', 's1', 1), title: 'Plan' },
  page('child', 's1', 1, 'topic'),
  page('inSub', 's1a', 1),
  page('orphan', 's3', 2, 'gone'), // its parent is not a known page: it is a topic of s3
];
const state = { notebooks: [notebook('n1'), notebook('n2')], sections, pages, notebookId: 'n1', sectionId: 's1' };

type Row = [string, string | null, boolean];
const shown = (pageId: string): Row[] =>
  moveTargets(sections, pages, 'n1', pageId).map((t) => [`${t.sub ? '  ' : ''}${t.section.name}`, t.note, t.disabled]);

describe('move targets', () => {
  it.each<[string, Row[]]>([
    [
      'topic',
      [
        ['Genel', 'şu an burada', true],
        ['  Okul', null, false],
        ['Gizli', 'kilitli', true],
        ['  Banka', null, true],
        ['Fikirler', 'bölümün kendisi', false],
      ],
    ],
    [
      'child',
      [
        ['Genel', 'bölümün kendisi', false],
        ['  Okul', null, false],
        ['Gizli', 'kilitli', true],
        ['  Banka', null, true],
        ['Fikirler', 'bölümün kendisi', false],
      ],
    ],
    [
      'inSub',
      [
        ['Genel', 'bölümün kendisi', false],
        ['  Okul', 'şu an burada', true],
        ['Gizli', 'kilitli', true],
        ['  Banka', null, true],
        ['Fikirler', 'bölümün kendisi', false],
      ],
    ],
    [
      'orphan',
      [
        ['Genel', 'bölümün kendisi', false],
        ['  Okul', null, false],
        ['Gizli', 'kilitli', true],
        ['  Banka', null, true],
        ['Fikirler', 'şu an burada', true],
      ],
    ],
  ])('for the page %s', (pageId, rows) => {
    expect(shown(pageId)).toEqual(rows);
  });

  it('offers a section the other top-level sections of its notebook', () => {
    expect(sectionParents(sections, 's1a').map((s) => s.id)).toEqual(['s1', 's2', 's3']);
    expect(sectionParents(sections, 's3').map((s) => s.id)).toEqual(['s1', 's2']);
    expect(sectionParents(sections, 'unknown')).toEqual([]);
  });
});

describe('MoveDialog and MoveSectionDialog', () => {
  beforeEach(() => fake.reset());
  afterEach(() => unmountDialogs());

  it('moves a page to the chosen section as a topic there and closes', async () => {
    fake.on('PATCH', '/api/pages/topic', { ok: true });
    const store = testStore(fake, state);
    store.openDialog({ type: 'move', pageId: 'topic' });
    await showDialogs(store);
    expect(document.querySelector('h2')!.textContent).toBe('"Plan" nereye taşınsın?');
    const buttons = [...document.querySelectorAll<HTMLButtonElement>('.choice')];
    expect(buttons.map((b) => [b.textContent, b.disabled])).toEqual([
      ['Genelşu an burada', true],
      ['Okul', false],
      ['Gizlikilitli', true],
      ['Banka', true],
      ['Fikirlerbölümün kendisi', false],
    ]);
    await click(buttons[4]);
    await settle();
    expect(store.getState().dialog).toBeNull();
    expect(fake.calls).toEqual([{ method: 'PATCH', path: '/api/pages/topic', body: { sectionId: 's3', parentId: null, position: 1 } }]);
    expect(store.getState().pages.find((p) => p.id === 'topic')!.sectionId).toBe('s3');
  });

  it('makes a section a topic of the chosen section, its present parent not offered', async () => {
    fake.on('PATCH', '/api/sections/s1a', { ok: true });
    const store = testStore(fake, state);
    store.openDialog({ type: 'moveSection', sectionId: 's1a' });
    await showDialogs(store);
    expect(document.querySelector('h2')!.textContent).toBe('"Okul" hangi bölümün konusu olsun?');
    const buttons = [...document.querySelectorAll<HTMLButtonElement>('.choice')];
    expect(buttons.map((b) => [b.textContent, b.disabled])).toEqual([
      ['Genelşu an burada', true],
      ['Gizli', false],
      ['Fikirler', false],
    ]);
    await click(byText('Fikirler'));
    await settle();
    expect(store.getState().dialog).toBeNull();
    expect(fake.calls).toEqual([{ method: 'PATCH', path: '/api/sections/s1a', body: { parentId: 's3', position: 1 } }]);
  });
});
