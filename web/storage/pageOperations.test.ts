import { beforeEach, describe, expect, it } from 'vitest';
import { BAD_INPUT, LOCKED, notFound, rejection } from './testing/rejection';
import { TestTree } from './testing/TestTree';
import { LOCK, UNKNOWN } from './testing/ids';

let t: TestTree;
let notebook: string;
let section: string;

beforeEach(async () => {
  t = new TestTree();
  ({ notebook, section } = await t.basic());
});

const move = (message: string): [number, string, string] => [400, 'gecersiz_tasima', message];

describe('createPage', () => {
  it('stores the record and answers its public row; positions count every living page of the section', async () => {
    const root = await t.tree.createPage({ sectionId: section, title: '  Plan  ' });
    expect(root).toEqual({
      id: root.id,
      sectionId: section,
      parentId: null,
      title: 'Plan',
      position: 1,
      stickyCount: 0,
      updatedAt: expect.any(String),
      contentUpdatedAt: null,
    });
    expect(t.get('pages', root.id, 'createdAt')).toBe(root.updatedAt);
    const child = await t.tree.createPage({ sectionId: section, parentId: root.id });
    expect(child).toMatchObject({ parentId: root.id, title: '', position: 2 });
    const trashed = await t.page(section);
    await t.tree.deletePage(trashed);
    expect((await t.tree.createPage({ sectionId: section, title: 'x'.repeat(300) })).position).toBe(3);
  });

  it('refuses bad input and parents outside the section', async () => {
    const other = await t.section(notebook, 'Öteki');
    const foreign = await t.page(other);
    const trashedParent = await t.page(section);
    await t.tree.deletePage(trashedParent);
    const goneSection = await t.section(notebook, 'Giden');
    await t.tree.deleteSection(goneSection);
    const purged = await t.page(section);
    await t.tree.deletePage(purged);
    await t.tree.purgePage(purged);
    const cases: [unknown, [number, string, string]][] = [
      [{ sectionId: section, title: 'x'.repeat(301) }, BAD_INPUT],
      [{ sectionId: section, title: 7 }, BAD_INPUT],
      [{ sectionId: 'bölüm' }, BAD_INPUT],
      [{ sectionId: section, parentId: 'üst' }, BAD_INPUT],
      [{ sectionId: goneSection }, notFound('Bölüm')],
      [{ sectionId: UNKNOWN }, notFound('Bölüm')],
      [{ sectionId: section, parentId: foreign }, notFound('Üst sayfa')],
      [{ sectionId: section, parentId: trashedParent }, notFound('Üst sayfa')],
      [{ sectionId: section, id: foreign }, [409, 'cakisma', 'Bu kimlikle bir kayıt zaten var.']],
      // A purged id would have its new files removed by every device: it stays taken.
      [{ sectionId: section, id: purged }, [409, 'cakisma', 'Bu kimlikle bir kayıt zaten var.']],
    ];
    for (const [input, expected] of cases) expect([input, await rejection(t.tree.createPage(input))]).toEqual([input, expected]);
  });

  it('refuses a closed section and stores the title of an open locked one sealed', async () => {
    t.lock(section, LOCK);
    expect(await rejection(t.tree.createPage({ sectionId: section, title: 'Gizli' }))).toEqual(LOCKED);
    t.keys.open.add(LOCK);
    const row = await t.tree.createPage({ sectionId: section, title: 'Gizli' });
    expect(row.title).toBe('Gizli');
    expect(t.get('pages', row.id, 'title')).toBe('');
    expect(t.get('pages', row.id, 'titleEnc')).toMatch(new RegExp(`^k1:${LOCK}:`));
    expect(t.row(row.id).title).toBe('Gizli');
    const untitled = await t.tree.createPage({ sectionId: section });
    expect(t.get('pages', untitled.id, 'titleEnc')).toBeUndefined();
  });
});

describe('patchPage', () => {
  it('moves a page under one of its own pages never, and takes the new parent and its section otherwise', async () => {
    const a = await t.page(section, 'A');
    const b = await t.page(section, 'B', a);
    const c = await t.page(section, 'C', b);
    expect(await rejection(t.tree.patchPage(a, { parentId: a }))).toEqual(move('Sayfa kendi altına taşınamaz.'));
    expect(await rejection(t.tree.patchPage(a, { parentId: c }))).toEqual(move('Sayfa kendi alt sayfasının altına taşınamaz.'));
    const other = await t.section(notebook, 'Öteki');
    const host = await t.page(other, 'Ev');
    const moved = await t.tree.patchPage(b, { parentId: host, position: 0.5 });
    expect(moved).toMatchObject({ sectionId: other, parentId: host, position: 0.5, title: 'B' });
    expect(t.row(c).sectionId).toBe(other);
    expect(t.row(a).sectionId).toBe(section);
  });

  it('moves a page to another section as a root page, taking its whole subtree, trash included', async () => {
    const a = await t.page(section, 'A');
    const b = await t.page(section, 'B', a);
    const c = await t.page(section, 'C', b);
    await t.tree.deletePage(c);
    const other = await t.section(notebook, 'Öteki');
    const moved = await t.tree.patchPage(b, { sectionId: other });
    expect(moved).toMatchObject({ sectionId: other, parentId: null });
    expect(t.get('pages', c, 'sectionId')).toBe(other);
    expect(t.get('pages', c, 'parentId')).toBe(b);
    // The same section again changes nothing but the time.
    expect(await t.tree.patchPage(b, { sectionId: other.toUpperCase() })).toMatchObject({ sectionId: other, parentId: null });
  });

  it('refuses what cannot be moved or found', async () => {
    const a = await t.page(section, 'A');
    const gone = await t.page(section, 'Giden');
    await t.tree.deletePage(gone);
    const goneSection = await t.section(notebook, 'Giden');
    await t.tree.deleteSection(goneSection);
    const other = await t.section(notebook, 'Öteki');
    const host = await t.page(other, 'Ev');
    const cases: [string, unknown, [number, string, string]][] = [
      [gone, { title: 'X' }, notFound('Sayfa')],
      [UNKNOWN, { title: 'X' }, notFound('Sayfa')],
      [a, { parentId: gone }, notFound('Üst sayfa')],
      [a, { parentId: UNKNOWN }, notFound('Üst sayfa')],
      [a, { sectionId: goneSection }, notFound('Bölüm')],
      [a, { sectionId: UNKNOWN }, notFound('Bölüm')],
      [a, { title: 'x'.repeat(301) }, BAD_INPUT],
      [a, { sectionId: null }, BAD_INPUT],
      [a, { parentId: 5 }, BAD_INPUT],
      // A parent in one section and another section named beside it cannot both hold.
      [a, { parentId: host, sectionId: section }, BAD_INPUT],
    ];
    for (const [id, input, expected] of cases) expect([input, await rejection(t.tree.patchPage(id, input))]).toEqual([input, expected]);
    expect(t.row(a)).toMatchObject({ sectionId: section, parentId: null, title: 'A' });
  });

  it('renames: plain outside locks, sealed in an open locked section, and refuses closed current or target sections', async () => {
    const a = await t.page(section, 'A');
    const locked = await t.section(notebook, 'Kilitli');
    const inside = await t.page(locked, 'İç');
    t.lock(locked, LOCK);
    expect(await rejection(t.tree.patchPage(inside, { title: 'X' }))).toEqual(LOCKED);
    expect(await rejection(t.tree.patchPage(a, { sectionId: locked }))).toEqual(LOCKED);
    t.keys.open.add(LOCK);
    await t.tree.patchPage(a, { sectionId: locked, title: 'Sır' });
    expect([t.get('pages', a, 'title'), t.row(a).title]).toEqual(['', 'Sır']);
    expect(t.get('pages', a, 'titleEnc')).toMatch(/^k1:/);
    await t.tree.patchPage(a, { sectionId: section, title: 'Açık' });
    expect([t.get('pages', a, 'title'), t.get('pages', a, 'titleEnc')]).toEqual(['Açık', undefined]);
  });

  it('sets the change time, keeps the parent unless told, and reorders', async () => {
    const a = await t.page(section, 'A');
    const b = await t.page(section, 'B', a);
    const before = t.row(b).updatedAt;
    await new Promise((resolve) => setTimeout(resolve, 2));
    const row = await t.tree.patchPage(b, { position: 9, title: '' });
    expect(row).toMatchObject({ parentId: a, position: 9, title: '' });
    expect(row.updatedAt > before).toBe(true);
    expect((await t.tree.patchPage(b, { parentId: null })).parentId).toBeNull();
  });
});
