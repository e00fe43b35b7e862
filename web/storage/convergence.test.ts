import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from './ApiError';
import { frameLock } from './frame';
import type { LocalBackend } from './LocalBackend';
import { startBackend, textOf, writeParagraph } from './testing/backendHelpers';
import { SharedFolder } from './testing/SharedFolder';
import { seededRandom } from './testing/seededRandom';

interface Run {
  folder: SharedFolder;
  devices: LocalBackend[];
  /** Every token typed, with its page. */
  typed: { page: string; token: string }[];
  log: string[];
}

/** What an operation may use: every choice comes from the run's seeded generator. */
interface Step {
  run: Run;
  device: LocalBackend;
  pick: <T>(items: T[]) => T | undefined;
  chance: (p: number) => boolean;
  /** A new record id drawn from the generator. */
  id: () => string;
  number: () => number;
}

type Op = (step: Step) => Promise<string | null>;

const ops: [number, Op][] = [
  [3, async ({ device, id, number }) => `notebook ${(await device.tree.createNotebook({ id: id(), name: `N${number()}` })).id}`],
  [
    3,
    async ({ device, pick, chance, id }) => {
      const view = device.tree.tree();
      const top = pick(view.sections.filter((section) => section.parentId === null));
      const notebook = pick(view.notebooks);
      if (!notebook) return null;
      const body = top && chance(0.4) ? { id: id(), parentId: top.id, name: 'Konu' } : { id: id(), notebookId: notebook.id, name: 'Bölüm' };
      return `section ${JSON.stringify(body)} → ${(await device.tree.createSection(body)).id}`;
    },
  ],
  [
    6,
    async ({ device, pick, chance, id }) => {
      const view = device.tree.tree();
      const section = pick(view.sections);
      if (!section) return null;
      const parent = pick(view.pages.filter((page) => page.sectionId === section.id));
      const body = { id: id(), sectionId: section.id, parentId: parent && chance(0.5) ? parent.id : null, title: 'Sayfa' };
      return `page ${JSON.stringify(body)} → ${(await device.tree.createPage(body)).id}`;
    },
  ],
  [
    4,
    async ({ device, pick, number }) => {
      const page = pick(device.tree.tree().pages);
      if (!page) return null;
      const title = `T${number()}`;
      await device.tree.patchPage(page.id, { title });
      return `rename page ${page.id} ${title}`;
    },
  ],
  [
    2,
    async ({ device, pick, number }) => {
      const section = pick(device.tree.tree().sections);
      if (!section) return null;
      await device.tree.patchSection(section.id, { name: `S${number()}`, position: number() / 100 });
      return `rename section ${section.id}`;
    },
  ],
  [
    5,
    async ({ device, pick, chance }) => {
      const view = device.tree.tree();
      const page = pick(view.pages);
      if (!page) return null;
      const target = chance(0.5) ? { parentId: pick(view.pages)?.id ?? null } : { sectionId: pick(view.sections)?.id, parentId: null };
      await device.tree.patchPage(page.id, target);
      return `move page ${page.id} ${JSON.stringify(target)}`;
    },
  ],
  [
    2,
    async ({ device, pick, chance }) => {
      const view = device.tree.tree();
      const section = pick(view.sections);
      if (!section) return null;
      const parentId = chance(0.5) ? null : (pick(view.sections)?.id ?? null);
      await device.tree.patchSection(section.id, { parentId });
      return `move section ${section.id} under ${parentId}`;
    },
  ],
  [
    4,
    async ({ device, pick }) => {
      const page = pick(device.tree.tree().pages);
      if (!page) return null;
      return `delete page ${page.id} → ${(await device.handle('DELETE', `/api/pages/${page.id}`) as { deleted: string[] }).deleted.join(',')}`;
    },
  ],
  [
    1,
    async ({ device, pick }) => {
      const section = pick(device.tree.tree().sections);
      if (!section) return null;
      await device.tree.deleteSection(section.id);
      return `delete section ${section.id}`;
    },
  ],
  [
    1,
    async ({ device, pick }) => {
      const notebook = pick(device.tree.tree().notebooks);
      if (!notebook) return null;
      await device.tree.deleteNotebook(notebook.id);
      return `delete notebook ${notebook.id}`;
    },
  ],
  [
    3,
    async ({ device, pick }) => {
      const page = pick(device.tree.trash());
      if (!page) return null;
      await device.tree.restorePage(page.id);
      return `restore ${page.id}`;
    },
  ],
  [
    2,
    async ({ device, pick }) => {
      const page = pick(device.tree.trash());
      if (!page) return null;
      await device.handle('DELETE', `/api/pages/${page.id}?permanent=1`);
      return `purge ${page.id}`;
    },
  ],
  [1, async ({ device }) => `empty trash → ${JSON.stringify(await device.handle('DELETE', '/api/trash'))}`],
  [
    10,
    async ({ run, device, pick }) => {
      const page = pick(device.tree.tree().pages);
      if (!page) return null;
      const token = `yazı${run.typed.length}`;
      // Only what was typed counts: a page behind a lock closed on this device refuses to open.
      await writeParagraph(device, page.id, token);
      run.typed.push({ page: page.id, token });
      return `type ${token} into ${page.id}`;
    },
  ],
  [8, async ({ device }) => (await device.refresh(), 'poll')],
  [
    2,
    async ({ device, pick }) => {
      const section = pick(device.tree.tree().sections.filter((row) => row.parentId === null && !row.lock));
      if (!section) return null;
      await device.handle('POST', `/api/sections/${section.id}/lock`, { password: PASSWORD });
      await device.handle('POST', `/api/sections/${section.id}/lock`, { confirm: true });
      return `lock ${section.id}`;
    },
  ],
  [
    2,
    async ({ device, pick }) => {
      const section = pick(device.tree.tree().sections.filter((row) => row.lock === 'closed'));
      if (!section) return null;
      await device.handle('POST', `/api/sections/${section.id}/unlock`, { password: PASSWORD });
      return `unlock ${section.id}`;
    },
  ],
  [1, async ({ device }) => `close all → ${JSON.stringify(await device.handle('POST', '/api/locks/close'))}`],
  [
    1,
    async ({ device, pick }) => {
      const section = pick(device.tree.tree().sections.filter((row) => row.lock !== undefined));
      if (!section) return null;
      await device.handle('DELETE', `/api/sections/${section.id}/lock`, { password: PASSWORD });
      return `remove lock ${section.id}`;
    },
  ],
];

/** The one password of every lock the runs set. */
const PASSWORD = 'ortak şifre';

async function play(seed: number, deviceCount: number, steps: number): Promise<Run> {
  vi.setSystemTime(START);
  const random = seededRandom(seed);
  const pick = <T>(items: T[]): T | undefined => (items.length === 0 ? undefined : items[Math.floor(random() * items.length)]);
  const chance = (p: number) => random() < p;
  const number = () => Math.floor(random() * 1000);
  const id = () => {
    const hex = Array.from({ length: 32 }, () => Math.floor(random() * 16).toString(16)).join('');
    return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-4${hex.slice(13, 16)}-8${hex.slice(17, 20)}-${hex.slice(20)}`;
  };
  // Ids the service makes itself (the welcome notebook's) come from the generator too: the tree
  // orders ties by id, and every choice below picks from ordered lists.
  vi.spyOn(crypto, 'randomUUID').mockImplementation(() => id() as ReturnType<typeof crypto.randomUUID>);
  const folder = new SharedFolder();
  const devices: LocalBackend[] = [];
  for (let i = 1; i <= deviceCount; i++) {
    const device = await startBackend(folder.device(`d${i}`));
    // Concurrent writes to one field are settled by the writers' Yjs client ids, which are random.
    device.tree.doc.clientID = i;
    devices.push(device);
  }
  const run: Run = { folder, devices, typed: [], log: [] };
  const total = ops.reduce((sum, [weight]) => sum + weight, 0);
  for (let step = 0; step < steps; step++) {
    // One second per step: record times, and so the tree's order, repeat from run to run.
    vi.setSystemTime(START + (step + 1) * 1000);
    const index = Math.floor(random() * devices.length);
    let roll = random() * total;
    const op = ops.find(([weight]) => (roll -= weight) < 0)![1];
    try {
      const done = await op({ run, device: devices[index], pick, chance, id, number });
      if (done) run.log.push(`d${index + 1}: ${done}`);
    } catch (error) {
      // Refusals are the tree's rules at work; anything else is a fault.
      if (!(error instanceof ApiError)) throw error;
      run.log.push(`d${index + 1}: refused (${error.message})`);
    }
  }
  for (let round = 0; round < 2; round++) for (const device of devices) await device.refresh();
  // Every lock opened everywhere (sections in the trash too), so that every device reads everything.
  for (const device of devices) {
    for (const section of device.tree.records().sections) {
      if (section.parentId === null && device.tree.sectionClosed(section.id)) await device.handle('POST', `/api/sections/${section.id}/unlock`, { password: PASSWORD });
    }
  }
  for (let round = 0; round < 2; round++) {
    for (const device of devices) {
      await device.refresh();
      await device.settler.run(true);
    }
  }
  return run;
}

async function check(run: Run): Promise<void> {
  const views = run.devices.map((device) => JSON.stringify(device.tree.tree()));
  for (const view of views) expect(view).toBe(views[0]);
  const [first] = run.devices;
  const purged = new Set(first.purgedIds());
  for (const page of first.tree.tree().pages) {
    const texts = await Promise.all(run.devices.map((device) => textOf(device, page.id)));
    for (const text of texts) expect(text).toBe(texts[0]);
  }
  for (const { page, token } of run.typed) {
    if (purged.has(page)) continue;
    for (const device of run.devices) expect(`${page}: ${await textOf(device, page)}`).toContain(token);
  }
  // Every file holds its page's content in the form its lock asks for, and so do the titles.
  for (const page of first.tree.records().pages) {
    const lock = first.tree.pageLock(page.id);
    for (const path of [...run.folder.files.paths(`sayfalar/${page.id}`), ...run.folder.files.paths(`gecmis/${page.id}`)]) {
      expect(`${path}: ${String(frameLock(run.folder.files.files.get(path)!.bytes))}`).toBe(`${path}: ${String(lock)}`);
    }
  }
  for (const device of run.devices) expect(device.tree.misplacedTexts()).toEqual([]);
  for (const page of purged) {
    expect(run.folder.files.paths(`sayfalar/${page}`)).toEqual([]);
    expect(run.folder.files.paths(`gecmis/${page}`)).toEqual([]);
  }
}

async function converges(seed: number, devices: number, steps: number): Promise<void> {
  let run: Run | null = null;
  try {
    run = await play(seed, devices, steps);
    await check(run);
  } catch (error) {
    const ops = run ? `\n${run.log.join('\n')}` : '';
    throw new Error(`seed ${seed} with ${devices} devices failed: ${String(error)}${ops}`);
  }
}

const START = Date.UTC(2024, 6, 1);

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** Seeds that once failed; they stay as regression cases. */
const REGRESSIONS: [number, number][] = [
  // A settle pass converting another device's page file while that device wrote it again.
  [16838, 2],
];
const SEEDS = Array.from({ length: 12 }, (_, i) => 1000 + i * 7919);

describe('devices sharing one folder converge', () => {
  it.each(REGRESSIONS)('regression: seed %i with %i devices', async (seed, devices) => {
    await converges(seed, devices, 80);
  });
  it.each(SEEDS)('two devices, seed %i', async (seed) => {
    await converges(seed, 2, 80);
  });
  it.each(SEEDS)('three devices, seed %i', async (seed) => {
    await converges(seed, 3, 80);
  });
});
