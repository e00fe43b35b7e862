import { beforeEach, describe, expect, it } from 'vitest';
import * as Y from 'yjs';
import { DeviceFileDoc } from './DeviceFileDoc';
import { NotesTree } from './NotesTree';
import { TestTree } from './testing/TestTree';
import { LOCK } from './testing/ids';

const ID = (n: number) => `00000000-0000-4000-8000-${n.toString().padStart(12, '0')}`;
let t: TestTree;

beforeEach(() => {
  t = new TestTree();
});

function raw(map: 'notebooks' | 'sections' | 'pages', id: string, fields: Record<string, unknown>): void {
  t.tree.maps[map].set(id, new Y.Map(Object.entries(fields)));
}

describe('reading rows', () => {
  it('reads missing and mistyped fields as their defaults', () => {
    raw('notebooks', ID(1), { name: 5, position: 'x' });
    raw('sections', ID(2), { notebookId: ID(1), parentId: '', color: 3, lockId: '', deletedAt: '' });
    raw('pages', ID(3), { sectionId: ID(2), position: Infinity, stickyCount: '2', createdAt: '2024-05-01T00:00:00.000Z', contentUpdatedAt: 7, parentId: null });
    t.tree.maps.pages.set(ID(4), 'not a record');
    expect(t.tree.notebookRows()).toEqual([{ id: ID(1), name: '', position: 1, createdAt: '', deletedAt: null }]);
    expect(t.tree.sectionRows()).toEqual([
      { id: ID(2), notebookId: ID(1), parentId: null, name: '', nameEnc: '', color: 'blue', position: 1, createdAt: '', deletedAt: null, lockId: null },
    ]);
    expect(t.tree.pageRows()).toEqual([
      {
        id: ID(3),
        sectionId: ID(2),
        parentId: null,
        title: '',
        titleEnc: '',
        position: 1,
        stickyCount: 0,
        createdAt: '2024-05-01T00:00:00.000Z',
        updatedAt: '2024-05-01T00:00:00.000Z',
        contentUpdatedAt: null,
        deletedAt: null,
      },
    ]);
  });

  it('sorts by position, then creation time as text, then id as text', () => {
    raw('notebooks', ID(5), { name: 'e', position: 2, createdAt: 'a' });
    raw('notebooks', ID(4), { name: 'd', position: 1, createdAt: 'b' });
    raw('notebooks', ID(3), { name: 'c', position: 1, createdAt: 'a' });
    raw('notebooks', ID(2), { name: 'b', position: 1, createdAt: 'a' });
    raw('notebooks', ID(1), { name: 'a', position: -1, createdAt: 'z' });
    expect(t.tree.tree().notebooks.map((notebook) => notebook.name)).toEqual(['a', 'b', 'c', 'd', 'e']);
  });

  it('reads a sealed title or name only while its key is held', async () => {
    const { notebook, section } = await t.basic();
    const sub = await t.section(notebook, 'Konu', section);
    const page = await t.page(sub, 'Başlık');
    t.lock(section, LOCK);
    t.set('pages', page, 'title', '');
    t.set('pages', page, 'titleEnc', await t.keys.sealText(LOCK, 'Başlık'));
    t.set('sections', sub, 'name', '');
    t.set('sections', sub, 'nameEnc', await t.keys.sealText(LOCK, 'Konu'));
    expect(t.row(page).title).toBe('');
    t.keys.open.add(LOCK);
    await t.keys.warm(t.tree.sealedTexts());
    expect(t.row(page).title).toBe('Başlık');
    expect(t.tree.tree().sections.find((one) => one.id === sub)?.name).toBe('Konu');
  });

  it('sees changes merged from another device (no stale rows)', async () => {
    const { section } = await t.basic();
    await t.page(section, 'Birinci');
    const other = new NotesTree(new DeviceFileDoc({ storage: t.storage, dir: 'agac', device: 'd2' }));
    await other.file.load();
    await other.createPage({ sectionId: section, title: 'İkinci' });
    expect(t.tree.tree().pages.map((page) => page.title)).toEqual(['Birinci']);
    await t.tree.file.load();
    expect(t.tree.tree().pages.map((page) => page.title)).toEqual(['Birinci', 'İkinci']);
  });
});

describe('lock scope and the tree view', () => {
  it('hides the trash, closed sub-sections and pages of closed sections; marks locked top-level sections', async () => {
    const { notebook, section } = await t.basic();
    const sub = await t.section(notebook, 'Konu', section);
    const plain = await t.section(notebook, 'Düz');
    const pages = [await t.page(section, 'Üstte'), await t.page(sub, 'Konuda'), await t.page(plain, 'Düzde')];
    const trashed = await t.page(plain, 'Çöpte');
    await t.tree.deletePage(trashed);
    t.lock(section, LOCK);
    const closed = t.tree.tree();
    expect(closed.sections.map((one) => [one.name, one.lock])).toEqual([
      ['Bölüm', 'closed'],
      ['Düz', undefined],
    ]);
    expect(closed.pages.map((page) => page.title)).toEqual(['Düzde']);
    expect(t.tree.activePages().map((page) => page.id)).toEqual([pages[2]]);
    expect(t.tree.closedSections()).toBe(1);
    t.keys.open.add(LOCK);
    const open = t.tree.tree();
    expect(new Map(open.sections.map((one) => [one.name, one.lock]))).toEqual(
      new Map([
        ['Bölüm', 'open'],
        ['Konu', undefined],
        ['Düz', undefined],
      ]),
    );
    expect(new Set(open.pages.map((page) => page.id))).toEqual(new Set(pages));
    expect(t.tree.closedSections()).toBe(0);
  });

  it('counts a lock whose record has not arrived; not one marked removed; never a sub-section’s own', async () => {
    const { notebook, section } = await t.basic();
    const sub = await t.section(notebook, 'Konu', section);
    const page = await t.page(sub);
    t.set('sections', section, 'lockId', LOCK);
    expect([t.tree.sectionLock(section), t.tree.sectionLock(sub), t.tree.pageLock(page)]).toEqual([LOCK, LOCK, LOCK]);
    t.lock(section, LOCK);
    t.set('locks', LOCK, 'open', 'cHJpdmF0ZQ==');
    expect([t.tree.sectionLock(section), t.tree.pageLock(page)]).toEqual([null, null]);
    t.set('sections', sub, 'lockId', ID(9));
    expect(t.tree.sectionLock(sub)).toBeNull();
    expect(t.tree.tree().pages.map((one) => one.id)).toEqual([page]);
  });

  it('leaves out sections of a notebook in the trash and pages of a section in the trash', async () => {
    await t.notebook('Kalan');
    const { notebook, section } = await t.basic();
    await t.page(section);
    t.set('notebooks', notebook, 'deletedAt', '2024-01-01T00:00:00.000Z');
    expect(t.tree.tree().sections).toEqual([]);
    // The page itself is not in the trash, but its section is.
    t.set('sections', section, 'deletedAt', '2024-01-01T00:00:00.000Z');
    expect(t.tree.tree().pages).toEqual([]);
    expect(t.tree.activePages()).toEqual([]);
  });
});
