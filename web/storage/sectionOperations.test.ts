import { beforeEach, describe, expect, it } from 'vitest';
import { SECTION_PALETTE } from './sectionPalette';
import { BAD_INPUT, LOCKED, notFound, rejection } from './testing/rejection';
import { TestTree } from './testing/TestTree';
import { LOCK, UNKNOWN } from './testing/ids';

let t: TestTree;

beforeEach(() => {
  t = new TestTree();
});

const move = (message: string): [number, string, string] => [400, 'gecersiz_tasima', message];

describe('createSection', () => {
  it('gives top-level sections palette colours in turn, counting only those outside the trash', async () => {
    const notebook = await t.notebook();
    const colours = [];
    for (let i = 0; i < 9; i++) colours.push((await t.tree.createSection({ notebookId: notebook, name: `B${i}` })).color);
    expect(colours).toEqual([...SECTION_PALETTE, 'orange']);
    // Nine sections outside the trash: index 9 modulo 8.
    expect((await t.tree.createSection({ notebookId: notebook, name: 'Onuncu' })).color).toBe('purple');
    const all = t.tree.tree().sections;
    await t.tree.deleteSection(all[0].id);
    const next = await t.tree.createSection({ notebookId: notebook, name: 'Sonra', color: 'teal' });
    expect(next).toMatchObject({ color: 'teal', position: 11, parentId: null, notebookId: notebook });
  });

  it('puts a sub-section under a top-level section, in its notebook, with its colour unless given', async () => {
    const { notebook, section } = await t.basic();
    const other = await t.notebook('Diğer');
    const first = await t.tree.createSection({ parentId: section, notebookId: other, name: 'Konu' });
    expect(first).toEqual({ id: first.id, notebookId: notebook, parentId: section, name: 'Konu', color: 'orange', position: 1 });
    expect(await t.tree.createSection({ parentId: section, name: 'İkinci', color: 'red' })).toMatchObject({ color: 'red', position: 2 });
    // Top-level positions are counted apart from sub-sections.
    expect((await t.tree.createSection({ notebookId: notebook, name: 'Yan' })).position).toBe(2);
  });

  it('refuses what the shape of the tree does not allow', async () => {
    const { notebook, section } = await t.basic();
    const sub = await t.section(notebook, 'Konu', section);
    const gone = await t.section(notebook, 'Giden');
    await t.tree.deleteSection(gone);
    const cases: [unknown, [number, string, string]][] = [
      [{ parentId: sub, name: 'Alt' }, [400, 'gecersiz_konu', 'Konunun altına konu açılamaz.']],
      [{ parentId: gone, name: 'Alt' }, notFound('Bölüm')],
      [{ parentId: UNKNOWN, name: 'Alt' }, notFound('Bölüm')],
      [{ name: 'Yeni' }, [400, 'gecersiz_istek', 'Defter belirtilmeli.']],
      [{ notebookId: 'defter', name: 'Yeni' }, [400, 'gecersiz_istek', 'Defter belirtilmeli.']],
      [{ notebookId: UNKNOWN, name: 'Yeni' }, notFound('Defter')],
      [{ notebookId: notebook, name: 'Yeni', color: 'black' }, BAD_INPUT],
      [{ notebookId: notebook, name: '' }, BAD_INPUT],
      [{ notebookId: notebook, name: 'Yeni', id: section }, [409, 'cakisma', 'Bu kimlikle bir kayıt zaten var.']],
    ];
    for (const [input, expected] of cases) expect(await rejection(t.tree.createSection(input))).toEqual(expected);
  });

  it('does not open a sub-section under a closed section, but does under an open one', async () => {
    const { notebook, section } = await t.basic();
    t.lock(section, LOCK);
    expect(await rejection(t.tree.createSection({ parentId: section, name: 'Konu' }))).toEqual(LOCKED);
    t.keys.open.add(LOCK);
    expect((await t.tree.createSection({ parentId: section, name: 'Konu' })).notebookId).toBe(notebook);
  });
});

describe('patchSection', () => {
  it('moves a top-level section under another one (taking its notebook) and back to the top level', async () => {
    const { section } = await t.basic();
    const elsewhere = await t.notebook('Başka');
    const moving = await t.section(elsewhere, 'Taşınan');
    const page = await t.page(moving);
    const moved = await t.tree.patchSection(moving, { parentId: section, position: 4 });
    expect(moved).toMatchObject({ parentId: section, notebookId: t.tree.tree().notebooks[0].id, position: 4, name: 'Taşınan' });
    expect(t.row(page).sectionId).toBe(moving);
    const back = await t.tree.patchSection(moving, { parentId: null, name: 'Geri', color: 'pink' });
    expect(back).toEqual({ id: moving, notebookId: moved.notebookId, parentId: null, name: 'Geri', color: 'pink', position: 4 });
  });

  it('refuses moves in the order the rules are checked', async () => {
    const { notebook, section } = await t.basic();
    const sub = await t.section(notebook, 'Konu', section);
    const parentOfTrashed = await t.section(notebook, 'Eski konulu');
    const trashedSub = await t.section(notebook, 'Eski konu', parentOfTrashed);
    await t.tree.deleteSection(trashedSub);
    const plain = await t.section(notebook, 'Düz');
    const gone = await t.section(notebook, 'Giden');
    await t.tree.deleteSection(gone);
    const locked = await t.section(notebook, 'Kilitli');
    t.lock(locked, LOCK, true);
    const cases: [string, unknown, [number, string, string]][] = [
      [plain, { parentId: plain }, move('Bölüm kendi altına taşınamaz.')],
      [locked, { parentId: section }, move('Şifreli bölüm başka bir bölümün altına alınamaz; önce şifresini kaldır.')],
      [plain, { parentId: gone }, notFound('Bölüm')],
      [plain, { parentId: UNKNOWN }, notFound('Bölüm')],
      [plain, { parentId: sub }, move('Konunun altına konu taşınamaz.')],
      [section, { parentId: plain }, move('Konuları olan bölüm başka bir bölümün altına alınamaz.')],
      [parentOfTrashed, { parentId: plain }, move('Konuları olan bölüm başka bir bölümün altına alınamaz.')],
      [gone, { name: 'X' }, notFound('Bölüm')],
      [plain, { parentId: 'üst' }, BAD_INPUT],
      [plain, { color: 'gri' }, BAD_INPUT],
      [plain, { position: null }, BAD_INPUT],
    ];
    for (const [id, input, expected] of cases) expect([id, input, await rejection(t.tree.patchSection(id, input))]).toEqual([id, input, expected]);
  });

  it('applies the open-check to a sub-section of a closed section and to a closed new parent', async () => {
    const { notebook, section } = await t.basic();
    const sub = await t.section(notebook, 'Konu', section);
    const plain = await t.section(notebook, 'Düz');
    t.lock(section, LOCK);
    expect(await rejection(t.tree.patchSection(sub, { name: 'Yeni' }))).toEqual(LOCKED);
    expect(await rejection(t.tree.patchSection(plain, { parentId: section }))).toEqual(LOCKED);
    // The closed section itself may still be renamed: its name is never sealed.
    expect((await t.tree.patchSection(section, { name: 'Gizli' })).name).toBe('Gizli');
  });
});

describe('deleteSection', () => {
  it('moves the section, its living sub-sections and their living pages to the trash under one time', async () => {
    const { notebook, section } = await t.basic();
    const sub = await t.section(notebook, 'Konu', section);
    const pages = [await t.page(section), await t.page(sub)];
    await t.tree.deleteSection(section);
    const times = [t.get('sections', section, 'deletedAt'), t.get('sections', sub, 'deletedAt'), ...pages.map((id) => t.get('pages', id, 'deletedAt'))];
    expect(new Set(times).size).toBe(1);
    expect(times[0]).toEqual(expect.any(String));
    expect(await rejection(t.tree.deleteSection(section))).toEqual(notFound('Bölüm'));
  });

  it.each([false, true])('refuses a locked top-level section (open: %s); a sub-section only while closed', async (open) => {
    const { notebook, section } = await t.basic();
    const sub = await t.section(notebook, 'Konu', section);
    t.lock(section, LOCK, open);
    expect(await rejection(t.tree.deleteSection(section))).toEqual([423, 'kilitli', 'Şifreli bölüm silinemez; önce şifresini kaldır.']);
    if (open) await t.tree.deleteSection(sub);
    else expect(await rejection(t.tree.deleteSection(sub))).toEqual(LOCKED);
  });
});
