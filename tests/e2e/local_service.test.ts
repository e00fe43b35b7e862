import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { expect, it } from 'vitest';
import * as Y from 'yjs';
import { decodeFrame } from '../../web/storage/frame';
import { sandboxPerTest, startApp } from './harness';

const DEVICE = 'e2eyerel';
const run = sandboxPerTest();

/** Every file under `root`, as paths relative to it, sorted; the shell's temporary files of writes under way are left out. */
function filesUnder(root: string, dir = ''): string[] {
  let names: string[];
  try {
    names = readdirSync(join(root, dir));
  } catch {
    return [];
  }
  return names
    .flatMap((name) => {
      const path = dir === '' ? name : `${dir}/${name}`;
      if (name.endsWith('.tmp')) return [];
      try {
        return statSync(join(root, path)).isDirectory() ? filesUnder(root, path) : [path];
      } catch {
        return [];
      }
    })
    .sort();
}

/** The folder's files once a page file is among them (or after the time-out). */
async function waitForPageFile(root: string, timeoutMs = 10_000): Promise<string[]> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const files = filesUnder(root);
    if (files.some((path) => path.startsWith('sayfalar/')) || Date.now() > deadline) return files;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

it('starting on an empty folder writes the marker, the readme, the tree file and the welcome page', async () => {
  run.app = await startApp(run.sandbox, { KAVRAK_CIHAZ: DEVICE });
  const files = await waitForPageFile(run.sandbox.notes);
  expect(files, files.join(', ')).toHaveLength(4);
  expect(files.slice(0, 3)).toEqual(['BENIOKU.txt', `agac/${DEVICE}.yjs`, 'kavrak.json']);
  expect(files[3]).toMatch(new RegExp(`^sayfalar/[0-9a-f-]{36}/${DEVICE}\\.yjs$`));
  expect(readFileSync(join(run.sandbox.notes, 'kavrak.json'), 'utf8')).toBe('{"bicim":"kavrak-klasor","surum":1}\n');
  expect(readFileSync(join(run.sandbox.notes, 'BENIOKU.txt'), 'utf8')).toMatch(/^Bu klasör notlarını tutar\.\n/);

  // The tree file may still be rewritten while the last welcome step lands; wait for the seed record.
  let tree = new Y.Doc();
  const deadline = Date.now() + 10_000;
  while (tree.getMap('seeds').size === 0 && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    const frame = decodeFrame(new Uint8Array(readFileSync(join(run.sandbox.notes, `agac/${DEVICE}.yjs`))));
    if (!frame) continue;
    tree = new Y.Doc();
    Y.applyUpdate(tree, frame.data);
  }
  const names = (map: string) => [...tree.getMap<Y.Map<unknown>>(map).values()].map((record) => record.get(map === 'pages' ? 'title' : 'name'));
  expect(names('notebooks')).toEqual(['Defterim']);
  expect(new Set(names('sections'))).toEqual(new Set(['Genel', 'İşler', 'Fikirler']));
  expect(names('pages')).toEqual(['Hoş geldin']);
  const pageId = files[3].split('/')[1];
  expect([...tree.getMap('pages').keys()]).toEqual([pageId]);

  const page = decodeFrame(new Uint8Array(readFileSync(join(run.sandbox.notes, files[3]))));
  expect(page?.meta).toMatchObject({ cihaz: DEVICE });
  const doc = new Y.Doc();
  Y.applyUpdate(doc, page!.data);
  expect(doc.getXmlFragment('default').toString()).toContain('İlk denemeler');
});
