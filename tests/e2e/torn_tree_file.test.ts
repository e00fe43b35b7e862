// This device's own tree file torn by another program: the program shows the notebooks and pages
// another device's tree file holds, keeps the torn file aside beside it instead of writing over
// it, tells the user which file it kept and where, and then writes a whole new own file.
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, expect, it } from 'vitest';
import * as Y from 'yjs';
import { decodeFrame } from '../../web/storage/frame';
import { Sandbox, startApp, type RunningApp } from './harness';
import { topicRow, waitFor } from './locators';
import { FIXTURE_DEVICE, writeNotesFolder } from './notesFixture';

const DEVICE = 'ekran';
const PAGE = 'Okunacaklar';

let sandbox: Sandbox | undefined;
let app: RunningApp | undefined;

afterEach(async () => {
  await app?.stop();
  sandbox?.remove();
  app = undefined;
  sandbox = undefined;
});

it('a torn own tree file is kept aside, the user told, and the tree rebuilt from the other device', async () => {
  sandbox = new Sandbox();
  const { notes } = sandbox;
  await writeNotesFolder(notes, { [PAGE]: 'başka cihazın sayfası' });
  const agac = join(notes, 'agac');
  const peer = readFileSync(join(agac, `${FIXTURE_DEVICE}.yjs`));
  const torn = peer.subarray(0, Math.floor(peer.length / 2));
  writeFileSync(join(agac, `${DEVICE}.yjs`), torn);

  app = await startApp(sandbox, { KAVRAK_CIHAZ: DEVICE });
  const { driver } = app;
  const toasts = () => driver.executeScript('return [...document.querySelectorAll(".toast-text")].map((t) => t.innerText)') as Promise<string[]>;
  let notice: string | undefined;
  // The notice is a toast that goes away after a while: it is caught whenever it shows.
  await waitFor(async () => {
    notice ??= (await toasts()).find((text) => text.includes('kenara alındı'));
    return notice !== undefined && (await driver.findElements(topicRow(PAGE))).length > 0;
  }, 15_000, 'the tree from the other device and the notice');
  expect(await driver.executeScript('return document.body.innerText')).toContain('Defterim');

  const asides = readdirSync(agac).filter((name) => name.startsWith(`${DEVICE}.yjs.bozuk-`));
  expect(asides).toHaveLength(1);
  expect(readFileSync(join(agac, asides[0]))).toEqual(torn);
  expect(notice).toContain(`agac/${asides[0]}`);
  expect(notice).toContain(notes);
  await app.stop();
  app = undefined;

  // The new own file holds the whole tree the other device's file gave.
  const frame = decodeFrame(readFileSync(join(agac, `${DEVICE}.yjs`)))!;
  expect(frame).not.toBeNull();
  const doc = new Y.Doc();
  Y.applyUpdate(doc, frame.data);
  const titles = [...doc.getMap<Y.Map<unknown>>('pages').values()].map((page) => page.get('title'));
  expect(titles).toContain(PAGE);
  expect(readdirSync(agac).sort()).toEqual([`${DEVICE}.yjs`, asides[0], `${FIXTURE_DEVICE}.yjs`].sort());
});
