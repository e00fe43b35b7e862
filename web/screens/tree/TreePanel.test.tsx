// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { notebook, page, section } from '../../state/testing';
import { MenuHost } from '../menu/MenuHost';
import { storeWith } from '../testing/testStore';
import { TreePanel } from './TreePanel';
import { FIRST_ROWS } from './useGrowingCount';

afterEach(cleanup);

function show(tree: Parameters<typeof storeWith>[0]) {
  const { store, api } = storeWith(tree);
  render(
    <MenuHost>
      <TreePanel store={store} />
    </MenuHost>,
  );
  return { store, api };
}

const rows = () => [...document.querySelectorAll('.topic-row')].map((row) => row.querySelector('.topic-title')!.textContent);

describe('tree panel', () => {
  const tree = {
    notebooks: [notebook('n')],
    sections: [section('s', 'n', 1, null, { name: 'Okul' }), section('sub', 'n', 1, 's')],
    pages: [
      { ...page('a', 's', 2), title: 'Işık' },
      { ...page('b', 's', 1), title: 'Ödev', stickyCount: 3 },
      { ...page('c', 'sub', 1), title: '' },
      page('a1', 's', 1, 'a'),
    ],
  };

  it('lists the topics of the section then of its sub-sections, with badges and counts', () => {
    show(tree);
    expect(screen.getByRole('complementary', { name: 'Okul bölümünün konuları' })).toBeTruthy();
    expect(rows()).toEqual(['Ödev', 'Işık', 'Adsız sayfa']);
    expect(screen.getByTitle('3 post-it').textContent).toBe('3');
    expect(screen.getByTitle('Işık (1 sayfa)')).toBeTruthy();
    expect(screen.getByText('3 konu')).toBeTruthy();
    expect(screen.getByLabelText('Yeni sayfa: Adsız sayfa')).toBeTruthy();
  });

  it('filters with Turkish lower case; filtered rows cannot be dragged; no match says so', () => {
    show(tree);
    const filter = screen.getByLabelText('Bu bölümün konularında süz');
    fireEvent.change(filter, { target: { value: ' ışı ' } });
    expect(rows()).toEqual(['Işık']);
    expect(document.querySelector('.topic-row')!.getAttribute('draggable')).toBe('false');
    expect(screen.getByText('3 konu')).toBeTruthy();
    fireEvent.change(filter, { target: { value: 'yok' } });
    expect(screen.getByText('Bu bölümde eşleşen konu yok.')).toBeTruthy();
    fireEvent.change(filter, { target: { value: '' } });
    expect(document.querySelector('.topic-row')!.getAttribute('draggable')).toBe('true');
  });

  it('shows the empty states', () => {
    const { store } = show({ notebooks: [notebook('n')] });
    expect(screen.getByText('Bölüm yok')).toBeTruthy();
    expect(screen.getByText('Bu defterde henüz bölüm yok.')).toBeTruthy();
    act(() => store.set({ sections: [section('s', 'n')], sectionId: 's' }));
    expect(screen.getByText(/^Bu bölümde henüz konu yok\./)).toBeTruthy();
    act(() => store.set({ sections: [section('s', 'n', 1, null, { lock: 'closed' })] }));
    expect(screen.getByText('Bu bölüm kilitli. Konuları, şifre girilince burada görünür.')).toBeTruthy();
    expect(screen.queryByLabelText('Bu bölümün konularında süz')).toBeNull();
    expect(screen.queryByLabelText('Bu bölüme yeni konu')).toBeNull();
    expect(screen.getByTitle('Kilitli')).toBeTruthy();
  });

  it('draws the first rows of a long section at once and the rest in later frames, in order', async () => {
    const total = FIRST_ROWS * 4 + 7;
    const pages = Array.from({ length: total }, (_, i) => page(`p${i}`, 's', i + 1));
    show({ notebooks: [notebook('n')], sections: [section('s', 'n')], pages });
    expect(rows()).toEqual(pages.slice(0, FIRST_ROWS).map((p) => p.title));
    expect(screen.getByText(`${total} konu`)).toBeTruthy();
    // Each later step renders hundreds of rows: on a loaded machine that outlasts waitFor's 1 s default.
    await waitFor(() => expect(rows()).toHaveLength(total), { timeout: 10_000 });
    expect(rows()).toEqual(pages.map((p) => p.title));
  });

  it('opens the page menu from a row\'s options button', () => {
    show(tree);
    fireEvent.click(screen.getByLabelText('Seçenekler: Ödev'));
    expect(screen.getByRole('menu')).toBeTruthy();
    expect(screen.getByRole('menuitem', { name: 'Konuyu sil' })).toBeTruthy();
  });
});
