import { beforeEach, describe, expect, it } from 'vitest';
import { UNKNOWN } from './testing/ids';
import { TestTree } from './testing/TestTree';

const AT = '2024-04-01T10:00:00.000Z';
let t: TestTree;
let other: string;

beforeEach(async () => {
  t = new TestTree();
  other = await t.notebook('Başka cihazdan');
});

/** A welcome notebook as start-up makes it, recorded as seeded by `device`. */
async function welcome(device = 'd1'): Promise<{ notebook: string; sections: string[]; page: string }> {
  const notebook = await t.notebook('Defterim');
  const sections = [];
  for (const name of ['Genel', 'İşler', 'Fikirler']) sections.push(await t.section(notebook, name));
  const page = await t.page(sections[0], 'Hoş geldin');
  await t.tree.touchContent(page, 0, AT);
  await t.tree.markSeed(notebook, page, device, AT);
  return { notebook, sections, page };
}

describe('touchContent', () => {
  it('stores the sticky count and content time, and an edited welcome page is no longer pristine', async () => {
    const { page } = await welcome();
    await t.tree.touchContent(page, 2, '2024-04-02T00:00:00.000Z');
    expect(t.row(page)).toMatchObject({ stickyCount: 2, contentUpdatedAt: '2024-04-02T00:00:00.000Z' });
    expect(t.tree.maps.seeds.size).toBe(0);
    expect(await t.tree.dropPristineSeed('d1')).toEqual([]);
  });

  it('ignores a page the tree does not hold, without writing the tree', async () => {
    const writes = t.storage.calls.write;
    await t.tree.touchContent(UNKNOWN, 1, AT);
    expect(t.storage.calls.write).toBe(writes);
  });
});

describe('dropPristineSeed', () => {
  it('removes an untouched welcome notebook in one commit, recording its page as purged', async () => {
    const { notebook, sections, page } = await welcome();
    const writes = t.storage.calls.write;
    expect(await t.tree.dropPristineSeed('d1')).toEqual([page]);
    expect(t.storage.calls.write).toBe(writes + 1);
    expect(t.tree.maps.notebooks.has(notebook)).toBe(false);
    expect(sections.some((id) => t.tree.maps.sections.has(id))).toBe(false);
    expect(t.tree.purgedIds()).toEqual([page]);
    expect(t.tree.maps.seeds.size).toBe(0);
    expect(t.tree.tree().notebooks.map((one) => one.id)).toEqual([other]);
  });

  const changes: [string, (made: Awaited<ReturnType<typeof welcome>>) => Promise<unknown> | void][] = [
    ['is the only notebook', () => t.tree.deleteNotebook(other)],
    ['was renamed', ({ notebook }) => t.tree.patchNotebook(notebook, { name: 'Benim' })],
    ['has a fourth section', ({ notebook }) => t.section(notebook, 'Dördüncü')],
    ['has a sub-section', ({ notebook, sections }) => t.section(notebook, 'Konu', sections[1])],
    ['has a renamed section', ({ sections }) => t.tree.patchSection(sections[2], { name: 'Planlar' })],
    ['has a section in the trash', ({ sections }) => t.tree.deleteSection(sections[2])],
    ['has a second page', ({ sections }) => t.page(sections[1], 'Yeni')],
    ['has a second page in the trash', async ({ sections }) => t.tree.deletePage(await t.page(sections[1], 'Yeni'))],
    ['has its page retitled', ({ page }) => t.tree.patchPage(page, { title: 'Merhaba' })],
    ['has its page in the trash', ({ page }) => t.tree.deletePage(page)],
    ['has a page whose content time moved', ({ page }) => void t.set('pages', page, 'contentUpdatedAt', '2024-04-03T00:00:00.000Z')],
  ];
  it.each(changes)('keeps a welcome notebook that %s', async (_, change) => {
    const made = await welcome();
    await change(made);
    expect(await t.tree.dropPristineSeed('d1')).toEqual([]);
    expect(t.tree.maps.notebooks.has(made.notebook)).toBe(true);
  });

  it('handles only this device’s seeds, the first pristine one in order', async () => {
    const foreign = await welcome('d2');
    const touched = await welcome();
    await t.tree.patchNotebook(touched.notebook, { name: 'Değişti' });
    const pristine = await welcome();
    expect(await t.tree.dropPristineSeed('d1')).toEqual([pristine.page]);
    expect(await t.tree.dropPristineSeed('d1')).toEqual([]);
    expect(t.tree.maps.notebooks.has(foreign.notebook)).toBe(true);
  });
});
