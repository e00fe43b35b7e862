import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BAD_INPUT, notFound, rejection } from './testing/rejection';
import { TestTree } from './testing/TestTree';

const ID = '6f1c1d7e-3c1f-4a55-9d51-0c0a5a3e9b11';
let t: TestTree;

beforeEach(() => {
  t = new TestTree();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('createNotebook', () => {
  it('trims the name, places it after the notebooks outside the trash and saves the tree file', async () => {
    const first = await t.tree.createNotebook({ name: '  İş  ' });
    expect(first).toMatchObject({ name: 'İş', position: 1 });
    expect(t.storage.paths('agac')).toEqual(['agac/d1.yjs']);
    const second = await t.tree.createNotebook({ name: 'Ev' });
    await t.tree.patchNotebook(second.id, { position: 7 });
    const third = await t.tree.createNotebook({ name: 'Okul' });
    expect(third.position).toBe(8);
    await t.tree.deleteNotebook(third.id);
    expect((await t.tree.createNotebook({ name: 'Yeni' })).position).toBe(8);
    expect(t.get('notebooks', first.id, 'createdAt')).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  });

  it.each([
    ['an empty name', { name: '' }],
    ['a name of spaces', { name: '   ' }],
    ['a name of 121 characters', { name: 'a'.repeat(121) }],
    ['a name that is not text', { name: 12 }],
    ['no name', {}],
    ['an id that is no UUID', { name: 'Defter', id: 'defter-1' }],
  ])('refuses %s', async (_, input) => {
    expect(await rejection(t.tree.createNotebook(input))).toEqual(BAD_INPUT);
    expect(t.tree.isEmpty()).toBe(true);
  });

  it('takes a supplied id once; a second time is a conflict', async () => {
    expect((await t.tree.createNotebook({ id: ID, name: 'a'.repeat(120) })).id).toBe(ID);
    expect(await rejection(t.tree.createNotebook({ id: ID.toUpperCase(), name: 'B' }))).toEqual([409, 'cakisma', 'Bu kimlikle bir kayıt zaten var.']);
  });
});

describe('patchNotebook', () => {
  it('sets only the given fields', async () => {
    const id = await t.notebook('Eski');
    expect(await t.tree.patchNotebook(id, { name: ' Yeni ' })).toEqual({ id, name: 'Yeni', position: 1 });
    expect(await t.tree.patchNotebook(id, { position: 2.5 })).toEqual({ id, name: 'Yeni', position: 2.5 });
  });

  it.each([
    ['a position that is not a number', { position: '2' }],
    ['an infinite position', { position: Infinity }],
    ['a position that is NaN', { position: NaN }],
    ['an empty name', { name: ' ' }],
  ])('refuses %s', async (_, input) => {
    const id = await t.notebook();
    expect(await rejection(t.tree.patchNotebook(id, input))).toEqual(BAD_INPUT);
  });

  it('does not find a notebook in the trash or an unknown one', async () => {
    const kept = await t.notebook('Kalan');
    const gone = await t.notebook('Giden');
    await t.tree.deleteNotebook(gone);
    expect(await rejection(t.tree.patchNotebook(gone, { name: 'X' }))).toEqual(notFound('Defter'));
    expect(await rejection(t.tree.patchNotebook(ID, { name: 'X' }))).toEqual(notFound('Defter'));
    expect(t.tree.tree().notebooks.map((n) => n.id)).toEqual([kept]);
  });
});

describe('deleteNotebook', () => {
  it('refuses the last notebook outside the trash, even with others in the trash', async () => {
    const a = await t.notebook('A');
    const b = await t.notebook('B');
    await t.tree.deleteNotebook(a);
    expect(await rejection(t.tree.deleteNotebook(b))).toEqual([409, 'son_defter', 'Son defter silinemez.']);
  });

  it.each([false, true])('refuses a notebook holding a locked section (lock open: %s)', async (open) => {
    await t.notebook('Diğer');
    const { notebook, section } = await t.basic();
    t.lock(section, '0f8fad5b-d9cb-469f-a165-70867728950e', open);
    expect(await rejection(t.tree.deleteNotebook(notebook))).toEqual([423, 'kilitli', 'Bu defterde şifreli bölüm var; önce o bölümün şifresini kaldır.']);
  });

  it('moves the notebook, its living sections and every living page of its sections to the trash under one time', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(Date.UTC(2024, 0, 1));
    const other = await t.notebook('Diğer');
    const { notebook, section } = await t.basic();
    const sub = await t.section(notebook, 'Konu', section);
    const early = await t.section(notebook, 'Erken');
    const pages = [await t.page(section), await t.page(sub), await t.page(early)];
    const otherPage = await t.page(await t.section(other));
    await t.tree.deleteSection(early);
    vi.setSystemTime(Date.UTC(2024, 0, 2));
    await t.tree.deleteNotebook(notebook);
    const t2 = new Date(Date.UTC(2024, 0, 2)).toISOString();
    expect(t.get('notebooks', notebook, 'deletedAt')).toBe(t2);
    expect([section, sub].map((id) => t.get('sections', id, 'deletedAt'))).toEqual([t2, t2]);
    expect(t.get('sections', early, 'deletedAt')).toBe(new Date(Date.UTC(2024, 0, 1)).toISOString());
    expect(pages.map((id) => t.get('pages', id, 'deletedAt'))).toEqual([t2, t2, new Date(Date.UTC(2024, 0, 1)).toISOString()]);
    expect(t.get('pages', otherPage, 'deletedAt')).toBeUndefined();
  });
});
