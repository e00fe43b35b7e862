import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LOCKED, notFound, rejection } from './testing/rejection';
import { TestTree } from './testing/TestTree';
import { LOCK, UNKNOWN } from './testing/ids';

const NOT_IN_TRASH: [number, string, string] = [404, 'bulunamadi', 'Sayfa çöp kutusunda değil.'];
let t: TestTree;
let notebook: string;
let section: string;
let clock: number;

/** Each operation runs at its own minute, so trash times tell operations apart. */
function tick(): void {
  clock += 60_000;
  vi.setSystemTime(clock);
}

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ['Date'] });
  clock = Date.UTC(2024, 2, 1);
  vi.setSystemTime(clock);
  t = new TestTree();
  ({ notebook, section } = await t.basic());
});
afterEach(() => {
  vi.useRealTimers();
});

const living = () => new Set(t.tree.tree().pages.map((page) => page.id));

describe('deletePage and restorePage', () => {
  it('trashes a page with its living descendants and answers their ids', async () => {
    const a = await t.page(section, 'A');
    const b = await t.page(section, 'B', a);
    const c = await t.page(section, 'C', b);
    tick();
    expect(await t.tree.deletePage(b)).toEqual([b, c]);
    expect(living()).toEqual(new Set([a]));
    expect(await rejection(t.tree.deletePage(c))).toEqual(notFound('Sayfa'));
    expect(await rejection(t.tree.deletePage(UNKNOWN))).toEqual(notFound('Sayfa'));
  });

  it('restores only what was deleted together: deleting a child, then its parent, and restoring the parent brings back the parent alone', async () => {
    const parent = await t.page(section, 'Üst');
    const child = await t.page(section, 'Alt', parent);
    tick();
    await t.tree.deletePage(child);
    tick();
    expect(await t.tree.deletePage(parent)).toEqual([parent]);
    tick();
    await t.tree.restorePage(parent);
    expect(living()).toEqual(new Set([parent]));
    expect(t.row(parent).updatedAt).toBe(new Date(clock).toISOString());
    await t.tree.restorePage(child);
    expect(t.row(child).parentId).toBe(parent);
    expect(living()).toEqual(new Set([parent, child]));
  });

  it('makes a restored page a root page when its parent is still in the trash or gone', async () => {
    const parent = await t.page(section, 'Üst');
    const child = await t.page(section, 'Alt', parent);
    const other = await t.page(section, 'Öteki', parent);
    tick();
    await t.tree.deletePage(child);
    await t.tree.deletePage(other);
    tick();
    await t.tree.deletePage(parent);
    await t.tree.restorePage(child);
    expect(t.row(child).parentId).toBeNull();
    await t.tree.purgePage(parent);
    await t.tree.restorePage(other);
    expect(t.row(other).parentId).toBeNull();
  });

  it('brings back the section, its parent section and the notebook of a restored page', async () => {
    await t.notebook('Kalan');
    const sub = await t.section(notebook, 'Konu', section);
    const page = await t.page(sub);
    tick();
    await t.tree.deleteNotebook(notebook);
    expect(t.tree.tree().notebooks.map((one) => one.name)).toEqual(['Kalan']);
    await t.tree.restorePage(page);
    const view = t.tree.tree();
    expect(view.notebooks.map((one) => one.id)).toContain(notebook);
    expect(new Set(view.sections.map((one) => one.id))).toEqual(new Set([section, sub]));
    expect(view.pages.map((one) => one.id)).toEqual([page]);
  });

  it('refuses pages outside the trash and pages of closed sections', async () => {
    const page = await t.page(section);
    expect(await rejection(t.tree.restorePage(page))).toEqual(NOT_IN_TRASH);
    expect(await rejection(t.tree.purgePage(page))).toEqual(NOT_IN_TRASH);
    await t.tree.deletePage(page);
    t.lock(section, LOCK);
    expect(await rejection(t.tree.restorePage(page))).toEqual(LOCKED);
    expect(await rejection(t.tree.purgePage(page))).toEqual(LOCKED);
    expect(await rejection(t.tree.deletePage(page))).toEqual(LOCKED);
  });
});

describe('purgePage', () => {
  it('removes the record for good, records the time, and leaves the descendants in place', async () => {
    const parent = await t.page(section, 'Üst');
    const child = await t.page(section, 'Alt', parent);
    await t.tree.deletePage(parent);
    await t.tree.purgePage(parent);
    expect(t.tree.page(parent)).toBeNull();
    expect(t.tree.purgedIds()).toEqual([parent]);
    expect(t.tree.maps.purged.get(parent)).toBe(clock);
    expect(t.row(child)).toMatchObject({ parentId: parent });
    expect(t.get('pages', child, 'deletedAt')).toEqual(expect.any(String));
  });
});

describe('trash listing', () => {
  it('lists newest first with the section label and colour, leaving out closed sections', async () => {
    const sub = await t.tree.createSection({ parentId: section, name: 'Konu' });
    const locked = await t.section(notebook, 'Kilitli');
    const first = await t.page(section, 'Birinci');
    const second = await t.page(sub.id, 'İkinci');
    const hidden = await t.page(locked, 'Gizli');
    tick();
    await t.tree.deletePage(first);
    tick();
    await t.tree.deletePage(second);
    await t.tree.deletePage(hidden);
    t.lock(locked, LOCK);
    expect(t.tree.trash()).toEqual([
      { id: second, title: 'İkinci', deletedAt: new Date(clock).toISOString(), sectionName: 'Bölüm › Konu', sectionColor: 'orange' },
      { id: first, title: 'Birinci', deletedAt: new Date(clock - 60_000).toISOString(), sectionName: 'Bölüm', sectionColor: 'orange' },
    ]);
  });

  it('answers at most 300 rows', async () => {
    for (let i = 0; i < 301; i++) await t.page(section, `S${i}`);
    await t.tree.deleteSection(section);
    expect(t.tree.trash()).toHaveLength(300);
  });
});

describe('emptyTrash', () => {
  it('purges the trash outside closed sections, then removes empty sections and notebooks, in that order', async () => {
    const keep = await t.notebook('Kalan');
    const keptSection = await t.section(keep);
    // A notebook in the trash whose section and sub-section hold only trashed pages: all go.
    const gone = await t.notebook('Giden');
    const goneTop = await t.section(gone, 'Üst');
    const goneSub = await t.section(gone, 'Alt', goneTop);
    const trashed = [await t.page(goneTop), await t.page(goneSub)];
    // A section in the trash still holding a page of a closed lock stays, and so does its notebook.
    const closedBook = await t.notebook('Kilitli defter');
    const closedSection = await t.section(closedBook, 'Kilitli');
    const closedPage = await t.page(closedSection);
    // A top-level section in the trash whose sub-section is outside it stays.
    const holder = await t.section(keep, 'Tutan');
    const heldSub = await t.section(keep, 'Tutulan', holder);
    const living = await t.page(keptSection);
    await t.tree.deleteNotebook(gone);
    await t.tree.deletePage(closedPage);
    await t.tree.deleteNotebook(closedBook);
    t.set('sections', holder, 'deletedAt', '2024-01-01T00:00:00.000Z');
    t.lock(closedSection, LOCK);
    const purged = await t.tree.emptyTrash();
    expect(new Set(purged)).toEqual(new Set(trashed));
    expect(t.tree.maps.notebooks.has(gone)).toBe(false);
    expect([goneTop, goneSub].map((id) => t.tree.maps.sections.has(id))).toEqual([false, false]);
    expect([t.tree.maps.sections.has(closedSection), t.tree.maps.notebooks.has(closedBook)]).toEqual([true, true]);
    expect(t.tree.maps.pages.has(closedPage)).toBe(true);
    expect([t.tree.maps.sections.has(holder), t.tree.maps.sections.has(heldSub)]).toEqual([true, true]);
    expect(t.row(living).id).toBe(living);
    expect(new Set(t.tree.purgedIds())).toEqual(new Set(trashed));
  });

  it('keeps a section in the trash that still holds a page outside the trash', async () => {
    const page = await t.page(section);
    t.set('sections', section, 'deletedAt', '2024-01-01T00:00:00.000Z');
    expect(await t.tree.emptyTrash()).toEqual([]);
    expect(t.tree.maps.sections.has(section)).toBe(true);
    expect(t.tree.maps.pages.has(page)).toBe(true);
  });
});
