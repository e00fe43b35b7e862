// Bad contents in a shared notes folder, one kind per row, each in a fresh folder: the program
// starts, the tree shows, the other pages open with their text, the page with the bad file opens
// with what could be read (read-only, with the reason, when a file is sealed under a lock this
// device cannot open), no partial content appears, and nothing outside the folder is read,
// written or deleted.
import { spawnSync } from 'node:child_process';
import { closeSync, constants, existsSync, lstatSync, mkdirSync, openSync, readdirSync, readFileSync, readlinkSync, renameSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { createHash, randomUUID } from 'node:crypto';
import { join } from 'node:path';
import { By, type WebDriver } from 'selenium-webdriver';
import { afterEach, expect, it } from 'vitest';
import * as Y from 'yjs';
import { SEALED_MARK } from '../../web/storage/folderLayout';
import { decodeFrame, encodeFrame } from '../../web/storage/frame';
import { Sandbox, startApp, type RunningApp } from './harness';
import { topicRow, waitFor } from './locators';
import { FIXTURE_DEVICE, pageUpdate, writeNotesFolder } from './notesFixture';

const DEVICE = 'ekran';
const SOUND = 'Sağlam';
const TARGET = 'Hedef';
const SOUND_TEXT = 'sağlam sayfanın metni';
const TARGET_TEXT = 'hedefin okunan metni';
const LEAKED_TEXT = 'sızan paragraf';
const LOCKED_TEXT = 'Bu sayfa kilitli bir bölümde; önce bölümün kilidini aç.';

interface Folder {
  notes: string;
  /** A folder beside the notes folder that the program must leave alone. */
  outside: string;
  /** The target page's folder, `sayfalar/<id>`. */
  targetDir: string;
}

interface Row {
  name: string;
  spoil(folder: Folder): void;
  /** What the target page shows: its readable text, that text read-only, or none of the text behind a link. */
  target: 'editable' | 'readOnly' | 'unreached';
  /** Whether the other page is in reach (a linked `sayfalar` takes every page out of it). */
  soundReachable: boolean;
}

function moveOutAndLink(from: string, to: string): void {
  renameSync(from, to);
  symlinkSync(to, from);
}

const rows: Row[] = [
  {
    name: 'a FIFO named like a device file',
    spoil: ({ targetDir }) => void spawnSync('mkfifo', [join(targetDir, 'boru.yjs')]),
    target: 'editable',
    soundReachable: true,
  },
  {
    name: 'a folder named like a device file',
    spoil: ({ targetDir }) => {
      mkdirSync(join(targetDir, 'klasor.yjs'));
      writeFileSync(join(targetDir, 'klasor.yjs', 'icinde.yjs'), 'x');
    },
    target: 'editable',
    soundReachable: true,
  },
  {
    name: 'a zero-byte device file',
    spoil: ({ targetDir }) => writeFileSync(join(targetDir, 'bos.yjs'), new Uint8Array(0)),
    target: 'editable',
    soundReachable: true,
  },
  {
    name: 'a cut-off frame',
    spoil: ({ targetDir }) => {
      const good = readFileSync(join(targetDir, `${FIXTURE_DEVICE}.yjs`));
      writeFileSync(join(targetDir, 'kesik.yjs'), good.subarray(0, good.length - 7));
    },
    target: 'editable',
    soundReachable: true,
  },
  {
    name: 'a frame sealed under a lock the tree does not know',
    spoil: ({ targetDir }) => {
      const inner = encodeFrame({ cihaz: 'muhurlu', zaman: Date.now() }, pageUpdate('mühürlü metin'));
      const payload = new Uint8Array(SEALED_MARK.length + inner.length);
      payload.set(SEALED_MARK);
      payload.set(inner, SEALED_MARK.length);
      writeFileSync(join(targetDir, 'muhurlu.yjs'), encodeFrame({ kilit: randomUUID() }, payload));
    },
    target: 'readOnly',
    soundReachable: true,
  },
  {
    name: 'a frame holding a cut-off Yjs update',
    spoil: ({ targetDir }) => {
      const update = pageUpdate(LEAKED_TEXT);
      writeFileSync(join(targetDir, 'sizan.yjs'), encodeFrame({ cihaz: 'sizan', zaman: Date.now() }, update.subarray(0, update.length - 1)));
    },
    target: 'editable',
    soundReachable: true,
  },
  {
    name: 'a linked page folder',
    spoil: ({ targetDir, outside }) => moveOutAndLink(targetDir, join(outside, 'sayfa')),
    target: 'unreached',
    soundReachable: true,
  },
  {
    name: 'a linked sayfalar',
    spoil: ({ notes, outside }) => moveOutAndLink(join(notes, 'sayfalar'), join(outside, 'sayfalar')),
    target: 'unreached',
    soundReachable: false,
  },
];

/**
 * Everything under `root` as path → kind and content, without following links or opening
 * anything but regular files (a FIFO would block the reader).
 */
function contents(root: string, dir = ''): Record<string, string> {
  const found: Record<string, string> = {};
  for (const name of readdirSync(join(root, dir))) {
    const path = dir === '' ? name : `${dir}/${name}`;
    const full = join(root, path);
    const info = lstatSync(full);
    if (info.isSymbolicLink()) found[path] = `link ${readlinkSync(full)}`;
    else if (info.isDirectory()) Object.assign(found, { [path]: 'folder' }, contents(root, path));
    else if (info.isFile()) found[path] = `file ${info.mtimeMs} ${createHash('sha256').update(readFileSync(full)).digest('hex')}`;
    else found[path] = 'other';
  }
  return found;
}

/** What the program may add to the notes folder: this device's own files and history snapshots. */
function withoutOwnFiles(found: Record<string, string>): Record<string, string> {
  return Object.fromEntries(Object.entries(found).filter(([path]) => !path.split('/').at(-1)!.includes(DEVICE) && !path.startsWith('gecmis')));
}

let sandbox: Sandbox | undefined;
let app: RunningApp | undefined;
let fifo: string | undefined;

afterEach(async () => {
  // A reader still blocked on the FIFO is let go, so that the program can end.
  if (fifo) {
    try {
      closeSync(openSync(fifo, constants.O_WRONLY | constants.O_NONBLOCK));
    } catch {
      // nobody was reading it
    }
  }
  await app?.stop();
  sandbox?.remove();
  app = undefined;
  sandbox = undefined;
  fifo = undefined;
});


/**
 * The open page once its load has ended: its title, editor text (empty when it could not be
 * opened), whether it takes edits, and the read-only notice.
 */
async function openPage(driver: WebDriver, title: string) {
  await driver.findElement(topicRow(title)).click();
  const read = () =>
    driver.executeScript(
      `const editor = document.querySelector('.editor-host:not([hidden]) .tiptap');
       const failed = document.querySelector('.page-failed');
       const notice = document.querySelector('.page-read-only');
       return (editor || failed) && {
         title: document.querySelector('[aria-label="Sayfa başlığı"]').value,
         text: editor ? editor.innerText : '',
         editable: editor ? editor.getAttribute('contenteditable') === 'true' : false,
         notice: notice ? notice.innerText : null,
       };`,
    ) as Promise<{ title: string; text: string; editable: boolean; notice: string | null } | null>;
  await waitFor(async () => (await read())?.title === title, 10_000, `the page ${title} to load`);
  // Merged files arrive in the editor right after the load.
  await new Promise((r) => setTimeout(r, 300));
  return (await read())!;
}

/** Types `text` at the end of the open page's first paragraph. */
async function typeIntoPage(driver: WebDriver, text: string): Promise<void> {
  await driver.executeScript(
    `const editor = document.querySelector('.editor-host .tiptap');
     editor.focus();
     const range = document.createRange();
     range.selectNodeContents(editor.querySelector('p'));
     range.collapse(false);
     getSelection().removeAllRanges();
     getSelection().addRange(range);`,
  );
  await driver.switchTo().activeElement().sendKeys(text);
}

function ownPageText(notes: string, pageId: string): string {
  const frame = decodeFrame(readFileSync(join(notes, 'sayfalar', pageId, `${DEVICE}.yjs`)))!;
  const doc = new Y.Doc();
  Y.applyUpdate(doc, frame.data);
  return doc.getXmlFragment('default').toString();
}

it.each(rows)('$name', async (row) => {
  sandbox = new Sandbox();
  const { notes } = sandbox;
  const outside = join(sandbox.root, 'disarisi');
  mkdirSync(outside);
  const ids = await writeNotesFolder(notes, { [SOUND]: SOUND_TEXT, [TARGET]: TARGET_TEXT });
  const folder: Folder = { notes, outside, targetDir: join(notes, 'sayfalar', ids[TARGET]) };
  row.spoil(folder);
  if (row.name.includes('FIFO')) fifo = join(folder.targetDir, 'boru.yjs');
  const outsideBefore = contents(outside);
  const notesBefore = withoutOwnFiles(contents(notes));

  app = await startApp(sandbox, { KAVRAK_CIHAZ: DEVICE });
  const { driver } = app;
  await waitFor(async () => (await driver.findElements(topicRow(TARGET))).length > 0 && (await driver.findElements(topicRow(SOUND))).length > 0, 15_000, 'the tree');

  const sound = await openPage(driver, SOUND);
  if (row.soundReachable) expect(sound.text).toContain(SOUND_TEXT);
  else expect(sound.text).not.toContain(SOUND_TEXT);

  const target = await openPage(driver, TARGET);
  expect(target.text).not.toContain(LEAKED_TEXT);
  expect(target.text).not.toContain('mühürlü metin');
  if (row.target === 'unreached') {
    expect(target.text).not.toContain(TARGET_TEXT);
  } else {
    expect(target.text).toContain(TARGET_TEXT);
    expect(target.notice).toBe(row.target === 'readOnly' ? LOCKED_TEXT : null);
    expect(target.editable).toBe(row.target === 'editable');
  }
  if (row.target === 'readOnly') {
    await typeIntoPage(driver, ' yazılmaz');
    await new Promise((r) => setTimeout(r, 1500));
    expect((await openPage(driver, TARGET)).text).not.toContain('yazılmaz');
    // The block lifts when the sealed file goes away: from the next poll on the page takes edits.
    rmSync(join(folder.targetDir, 'muhurlu.yjs'));
    delete notesBefore[`sayfalar/${ids[TARGET]}/muhurlu.yjs`];
    await waitFor(async () => {
      const page = await openPage(driver, TARGET);
      return page.notice === null && page.editable;
    }, 15_000, 'the page to take edits');
  }
  if (row.target !== 'unreached') {
    await typeIntoPage(driver, ' eklendi');
    const status = () => driver.executeScript('return document.querySelector(".statusbar").innerText + " | " + document.querySelector(".editor-host .tiptap").innerText') as Promise<string>;
    await waitFor(async () => /Kaydedildi \d\d:\d\d/.test(await status()), 10_000, 'the save').catch(async (error) => {
      throw new Error(`${String(error)}: ${await status()}`);
    });
  }
  await app.stop();
  app = undefined;

  expect(contents(outside)).toEqual(outsideBefore);
  expect(withoutOwnFiles(contents(notes))).toEqual(notesBefore);
  if (row.target !== 'unreached') {
    const stored = ownPageText(notes, ids[TARGET]);
    expect(stored).toContain(`${TARGET_TEXT} eklendi`);
    expect(stored).not.toContain(LEAKED_TEXT);
    expect(stored).not.toContain('yazılmaz');
  } else {
    expect(existsSync(join(notes, 'sayfalar', ids[TARGET], `${DEVICE}.yjs`))).toBe(false);
  }
});
