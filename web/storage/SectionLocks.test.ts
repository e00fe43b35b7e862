import { beforeEach, describe, expect, it } from 'vitest';
import type { FolderStorage } from './FolderStorage';
import * as Y from 'yjs';
import { fnv1a32 } from './fnv1a32';
import { HISTORY_DIR, IMAGES_DIR, PAGES_DIR, TREE_DIR } from './folderLayout';
import { encodeFrame, frameLock } from './frame';
import { LocalBackend } from './LocalBackend';
import { postPage, startBackend, textOf, typeParagraph, writeParagraph } from './testing/backendHelpers';
import { UNKNOWN } from './testing/ids';
import { notFound, rejection } from './testing/rejection';
import { SharedFolder } from './testing/SharedFolder';

const PASSWORD = 'gizli şifre';
const PNG = Uint8Array.of(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 7, 7, 7);
const SHARED_PNG = Uint8Array.of(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 8, 8, 8);
const encoder = new TextEncoder();

type Answer = Record<string, unknown>;
const ask = (backend: LocalBackend, method: string, path: string, body?: unknown) => backend.handle(method, path, body) as Promise<Answer>;

/** Sets a lock on the section in its two steps; answers the recovery key. */
async function lock(backend: LocalBackend, sectionId: string, password = PASSWORD): Promise<string> {
  const { recoveryKey } = await ask(backend, 'POST', `/api/sections/${sectionId}/lock`, { password });
  expect(await ask(backend, 'POST', `/api/sections/${sectionId}/lock`, { confirm: true })).toEqual({ ok: true });
  return recoveryKey as string;
}

async function upload(backend: LocalBackend, bytes: Uint8Array, pageId?: string): Promise<string> {
  const form = new FormData();
  form.append('file', new Blob([bytes as BlobPart], { type: 'image/png' }), 'resim.png');
  return (await backend.upload(form, pageId)).id;
}

/** Adds an image node showing `imageId` to the page and saves it. */
async function showImage(backend: LocalBackend, pageId: string, imageId: string): Promise<void> {
  await backend.withPage(pageId, async (page) => {
    const image = new Y.XmlElement('image');
    image.setAttribute('src', `/api/files/${imageId}`);
    const content = page.doc.getXmlFragment('default');
    content.insert(content.length, [image]);
    await page.flush();
  });
}

/** Whether the bytes hold `text` in UTF-8 anywhere. */
function holds(bytes: Uint8Array, text: string): boolean {
  return Buffer.from(bytes).includes(Buffer.from(encoder.encode(text)));
}

/**
 * One folder shared by devices d1 and d2. In the notebook of d1's welcome seed, section "Genel"
 * gets a sub-section "Gizli konu" with a page "Sır sayfası" (text, a snapshot and an image of its
 * own) and the welcome page also shows an image that a page of "İşler" shows too; d2 has joined
 * and written its own tree file.
 */
let folder: SharedFolder;
let a: LocalBackend;
let b: LocalBackend;
let locked: string;
let plainSection: string;
let welcome: string;
let secret: string;
let plainPage: string;
let ownImage: string;
let sharedImage: string;

beforeEach(() => prepare());

async function prepare(): Promise<void> {
  folder = new SharedFolder();
  a = await startBackend(folder.device('d1'));
  const view = a.tree.tree();
  locked = view.sections.find((section) => section.name === 'Genel')!.id;
  plainSection = view.sections.find((section) => section.name === 'İşler')!.id;
  welcome = view.pages[0].id;
  const sub = await ask(a, 'POST', '/api/sections', { parentId: locked, name: 'Gizli konu' });
  secret = (await postPage(a, { sectionId: sub.id as string, title: 'Sır sayfası' })).id;
  plainPage = (await postPage(a, { sectionId: plainSection, title: 'Açık sayfa' })).id;
  await writeParagraph(a, secret, 'kasadaki şifre 1234');
  await a.withPage(secret, (page) => a.snapshot(secret, page.doc, 'Sır sayfası', true));
  ownImage = await upload(a, PNG);
  sharedImage = await upload(a, SHARED_PNG);
  await showImage(a, secret, ownImage);
  await showImage(a, welcome, sharedImage);
  await showImage(a, plainPage, sharedImage);
  b = await startBackend(folder.device('d2'));
  await writeParagraph(b, secret, 'ikinci cihazdan');
}

/** Every page and snapshot file of the pages given, with the lock its frame names. */
function fileLocks(pageIds: string[]): Map<string, string | null | symbol> {
  const found = new Map<string, string | null | symbol>();
  for (const id of pageIds) {
    for (const path of [...folder.files.paths(`${PAGES_DIR}/${id}`), ...folder.files.paths(`${HISTORY_DIR}/${id}`)]) {
      found.set(path, frameLock(folder.files.files.get(path)!.bytes));
    }
  }
  return found;
}

describe('setting a lock', () => {
  it('seals every page file, snapshot, title, sub-section name and own image of the section, on every device file', async () => {
    const recoveryKey = await lock(a, locked);
    expect(recoveryKey).toMatch(/^([0-9A-HJKMNP-TV-Z]{4}-){7}[0-9A-HJKMNP-TV-Z]{4}$/);
    const lockId = a.tree.sectionLock(locked)!;
    const files = fileLocks([secret, welcome]);
    expect(files.size).toBeGreaterThanOrEqual(4);
    expect(new Set(files.values())).toEqual(new Set([lockId]));
    expect(new Set(fileLocks([plainPage]).values())).toEqual(new Set([null]));

    const records = a.tree.records();
    for (const id of [secret, welcome]) expect(records.page(id)).toMatchObject({ title: '', titleEnc: expect.stringMatching(new RegExp(`^k1:${lockId}:`)) });
    const sub = records.sections.find((section) => section.parentId === locked)!;
    expect(sub).toMatchObject({ name: '', nameEnc: expect.stringMatching(/^k1:/) });
    expect(records.section(locked)!.name).toBe('Genel');
    // While open, everything still reads as plain text.
    expect(a.tree.tree().pages.map((page) => page.title)).toEqual(expect.arrayContaining(['Sır sayfası', 'Hoş geldin']));
    expect(await textOf(a, secret)).toContain('ikinci cihazdan');

    for (const path of folder.files.paths(TREE_DIR)) {
      const bytes = folder.files.files.get(path)!.bytes;
      for (const text of ['Sır sayfası', 'Hoş geldin', 'Gizli konu']) expect(holds(bytes, text), `${path} holds ${text}`).toBe(false);
    }
    expect(folder.files.paths(TREE_DIR)).toEqual([`${TREE_DIR}/d1.yjs`, `${TREE_DIR}/d2.yjs`]);

    const images = folder.files.paths(IMAGES_DIR);
    expect(images).toContain(`${IMAGES_DIR}/${ownImage}.png.sfr`);
    expect(images).not.toContain(`${IMAGES_DIR}/${ownImage}.png`);
    expect(images).toContain(`${IMAGES_DIR}/${sharedImage}.png`);
    expect(images).not.toContain(`${IMAGES_DIR}/${sharedImage}.png.sfr`);
    expect(a.isSealedImage(ownImage)).toBe(true);
    expect(await a.imageData(ownImage)).toEqual({ mime: 'image/png', bytes: PNG });
  });

  it('refuses what cannot be locked, and the second step without the first', async () => {
    const sub = a.tree.records().sections.find((section) => section.parentId === locked)!.id;
    const cases: [string, unknown, [number, string, string]][] = [
      [UNKNOWN, { password: PASSWORD }, notFound('Bölüm')],
      [sub, { password: PASSWORD }, [400, 'gecersiz_istek', 'Şifre yalnız bölüme konabilir.']],
      [locked, { password: '12345' }, [400, 'kisa_sifre', 'Şifre en az 6 karakter olmalı.']],
      [locked, { password: 123456 }, [400, 'kisa_sifre', 'Şifre en az 6 karakter olmalı.']],
      [locked, { password: 'x'.repeat(201) }, [400, 'gecersiz_istek', 'Şifre çok uzun.']],
      [locked, { password: '🔑🔑🔑🔑🔑' }, [400, 'kisa_sifre', 'Şifre en az 6 karakter olmalı.']],
      [locked, { password: '🔑'.repeat(201) }, [400, 'gecersiz_istek', 'Şifre çok uzun.']],
      [locked, { confirm: true }, [409, 'kilit_hazir_degil', 'Önce şifreyi yaz.']],
    ];
    for (const [section, body, error] of cases) expect(await rejection(ask(a, 'POST', `/api/sections/${section}/lock`, body))).toEqual(error);
    // The first step for one section does not confirm another, nor survive a reload (another service).
    await ask(a, 'POST', `/api/sections/${plainSection}/lock`, { password: PASSWORD });
    expect(await rejection(ask(a, 'POST', `/api/sections/${locked}/lock`, { confirm: true }))).toEqual([409, 'kilit_hazir_degil', 'Önce şifreyi yaz.']);
    await ask(a, 'POST', `/api/sections/${locked}/lock`, { password: PASSWORD });
    const reloaded = await startBackend(folder.device('d1'));
    expect(await rejection(ask(reloaded, 'POST', `/api/sections/${locked}/lock`, { confirm: true }))).toEqual([409, 'kilit_hazir_degil', 'Önce şifreyi yaz.']);
    await lock(a, locked);
    expect(await rejection(ask(a, 'POST', `/api/sections/${locked}/lock`, { password: PASSWORD }))).toEqual([409, 'kilit_var', 'Bu bölümün zaten bir şifresi var.']);
    for (const [method, route] of [['POST', 'unlock'], ['POST', 'password'], ['DELETE', 'lock']]) {
      expect(await rejection(ask(a, method, `/api/sections/${plainSection}/${route}`, { password: PASSWORD, newPassword: 'yeni şifre' }))).toEqual([404, 'kilit_yok', 'Bu bölümün şifresi yok.']);
    }
  });
});

describe('opening and closing', () => {
  it('closing hides the section, blocks its pages and images; the password or the recovery key opens it', async () => {
    const recoveryKey = await lock(a, locked);
    const page = a.open(secret);
    await page.loaded;
    typeParagraph(page, 'kapanmadan önce');
    expect(await ask(a, 'POST', `/api/sections/${locked}/close`)).toEqual({ ok: true });
    await page.release();
    expect(a.tree.tree().sections.find((section) => section.id === locked)?.lock).toBe('closed');
    expect(a.tree.tree().pages.map((row) => row.id)).not.toContain(secret);
    expect(await a.imageData(ownImage)).toBeNull();
    expect(await rejection(a.withPage(secret, async () => undefined))).toEqual([423, 'kilitli', 'Bu sayfa kilitli bir bölümde; önce bölümün kilidini aç.']);
    expect(await rejection(ask(a, 'PATCH', `/api/pages/${secret}`, { title: 'x' }))).toEqual([423, 'kilitli', 'Bu bölüm kilitli; önce kilidini aç.']);

    expect(await rejection(ask(a, 'POST', `/api/sections/${locked}/unlock`, { password: 'yanlış şifre' }))).toEqual([403, 'yanlis_sifre', 'Şifre yanlış.']);
    expect(await rejection(ask(a, 'POST', `/api/sections/${locked}/unlock`, {}))).toEqual([403, 'yanlis_sifre', 'Şifre yanlış.']);
    expect(await ask(a, 'POST', `/api/sections/${locked}/unlock`, { password: PASSWORD })).toEqual({ ok: true });
    expect(await textOf(a, secret)).toContain('kapanmadan önce');
    expect(a.tree.page(secret)?.title).toBe('Sır sayfası');

    await ask(a, 'POST', '/api/locks/close');
    const typed = recoveryKey.toLowerCase().replace(/-/g, ' ').replace(/0/g, 'o').replace(/1/g, 'l');
    for (const wrong of [recoveryKey.slice(1), `${recoveryKey}0`, `U${recoveryKey.slice(1)}`]) {
      expect(await rejection(ask(a, 'POST', `/api/sections/${locked}/unlock`, { recoveryKey: wrong, newPassword: 'yeni şifre' }))).toEqual([403, 'yanlis_anahtar', 'Kurtarma anahtarı yanlış.']);
    }
    expect(await rejection(ask(a, 'POST', `/api/sections/${locked}/unlock`, { recoveryKey, newPassword: 'kısa' }))).toEqual([400, 'kisa_sifre', 'Şifre en az 6 karakter olmalı.']);
    expect(await ask(a, 'POST', `/api/sections/${locked}/unlock`, { recoveryKey: typed, newPassword: 'yeni şifre' })).toEqual({ ok: true });
    expect(await a.imageData(ownImage)).toEqual({ mime: 'image/png', bytes: PNG });
    await ask(a, 'POST', `/api/sections/${locked}/close`);
    expect(await rejection(ask(a, 'POST', `/api/sections/${locked}/unlock`, { password: PASSWORD }))).toEqual([403, 'yanlis_sifre', 'Şifre yanlış.']);
    expect(await ask(a, 'POST', `/api/sections/${locked}/unlock`, { password: 'yeni şifre' })).toEqual({ ok: true });
  });

  it('changing the password keeps the recovery key; closing all counts the locks it closed', async () => {
    const recoveryKey = await lock(a, locked);
    await lock(a, plainSection, 'ikinci şifre');
    expect(await rejection(ask(a, 'POST', `/api/sections/${locked}/password`, { password: 'yanlış şifre', newPassword: 'yeni şifre' }))).toEqual([403, 'yanlis_sifre', 'Şimdiki şifre yanlış.']);
    expect(await ask(a, 'POST', `/api/sections/${locked}/password`, { password: PASSWORD, newPassword: 'yeni şifre' })).toEqual({ ok: true });
    expect(await ask(a, 'POST', '/api/locks/close')).toEqual({ ok: true, closed: 2 });
    expect(await ask(a, 'POST', '/api/locks/close')).toEqual({ ok: true, closed: 0 });
    expect(await rejection(ask(a, 'POST', `/api/sections/${locked}/unlock`, { password: PASSWORD }))).toEqual([403, 'yanlis_sifre', 'Şifre yanlış.']);
    expect(await ask(a, 'POST', `/api/sections/${locked}/unlock`, { password: 'yeni şifre' })).toEqual({ ok: true });
    await ask(a, 'POST', `/api/sections/${locked}/close`);
    expect(await ask(a, 'POST', `/api/sections/${locked}/unlock`, { recoveryKey, newPassword: 'üçüncü şifre' })).toEqual({ ok: true });
  });
});

describe('removing a lock', () => {
  it('makes every file, title and image plain again, on every device', async () => {
    await lock(a, locked);
    expect(await rejection(ask(a, 'DELETE', `/api/sections/${locked}/lock`, { password: 'yanlış şifre' }))).toEqual([403, 'yanlis_sifre', 'Şifre yanlış.']);
    await ask(a, 'POST', '/api/locks/close');
    expect(await ask(a, 'DELETE', `/api/sections/${locked}/lock`, { password: PASSWORD })).toEqual({ ok: true });
    expect(a.tree.sectionLock(locked)).toBeNull();
    expect(new Set(fileLocks([secret, welcome]).values())).toEqual(new Set([null]));
    const records = a.tree.records();
    expect(records.page(secret)).toMatchObject({ title: 'Sır sayfası', titleEnc: '' });
    expect(records.sections.find((section) => section.parentId === locked)).toMatchObject({ name: 'Gizli konu', nameEnc: '' });
    expect(folder.files.paths(IMAGES_DIR)).toContain(`${IMAGES_DIR}/${ownImage}.png`);
    expect(a.isSealedImage(ownImage)).toBe(false);

    await b.refresh();
    expect(b.tree.tree().pages.find((page) => page.id === secret)?.title).toBe('Sır sayfası');
    expect(await textOf(b, secret)).toContain('kasadaki şifre 1234');
    expect(await b.imageData(ownImage)).toEqual({ mime: 'image/png', bytes: PNG });
  });
});

describe('a tampered sealed file', () => {
  it('does not open and is skipped as unreadable: the page opens from its other files', async () => {
    await lock(a, locked);
    const path = `${PAGES_DIR}/${secret}/d2.yjs`;
    const bytes = folder.files.files.get(path)!.bytes.slice();
    bytes[bytes.length - 20] ^= 0x01;
    // Tampered inside the sealed box, with the outer frame's checksum made right again.
    new DataView(bytes.buffer).setUint32(bytes.length - 4, fnv1a32(bytes, bytes.length - 4), true);
    folder.files.put(path, bytes);
    const c = await startBackend(folder.device('d3'));
    await ask(c, 'POST', `/api/sections/${locked}/unlock`, { password: PASSWORD });
    const text = await c.withPage(secret, async (page) => page.doc.getXmlFragment('default').toString());
    expect(text).toContain('kasadaki şifre 1234');
    expect(text).not.toContain('ikinci cihazdan');
  });
});

describe('two devices', () => {
  it('a lock set on one arrives closed on the other, opens there with the password, and seals its edits', async () => {
    await lock(a, locked);
    await b.refresh();
    expect(b.tree.tree().sections.find((section) => section.id === locked)?.lock).toBe('closed');
    expect(await rejection(b.withPage(secret, async () => undefined))).toEqual([423, 'kilitli', 'Bu sayfa kilitli bir bölümde; önce bölümün kilidini aç.']);
    expect(await ask(b, 'POST', `/api/sections/${locked}/unlock`, { password: PASSWORD })).toEqual({ ok: true });
    expect(b.tree.page(secret)?.title).toBe('Sır sayfası');
    await writeParagraph(b, secret, 'kilitliyken yazıldı');
    const lockId = b.tree.sectionLock(locked);
    expect(frameLock(folder.files.files.get(`${PAGES_DIR}/${secret}/d2.yjs`)!.bytes)).toBe(lockId);
    expect(holds(folder.files.files.get(`${PAGES_DIR}/${secret}/d2.yjs`)!.bytes, 'kilitliyken')).toBe(false);
    await a.refresh();
    expect(await textOf(a, secret)).toContain('kilitliyken yazıldı');
  });

  it('moving a page out of the locked section makes its files and title plain in the next pass', async () => {
    await lock(a, locked);
    await b.refresh();
    await ask(b, 'POST', `/api/sections/${locked}/unlock`, { password: PASSWORD });
    expect(await ask(b, 'PATCH', `/api/pages/${secret}`, { sectionId: plainSection })).toMatchObject({ sectionId: plainSection, title: 'Sır sayfası' });
    await b.settler.run();
    expect(new Set(fileLocks([secret]).values())).toEqual(new Set([null]));
    expect(b.tree.records().page(secret)).toMatchObject({ title: 'Sır sayfası', titleEnc: '' });
    // The image it shows alone now is shown by a page without a lock: plain again.
    await b.settler.run(true);
    expect(folder.files.paths(IMAGES_DIR)).toContain(`${IMAGES_DIR}/${ownImage}.png`);
    expect(b.isSealedImage(ownImage)).toBe(false);
    // And back in: sealed again.
    await ask(b, 'PATCH', `/api/pages/${secret}`, { sectionId: locked });
    await b.settler.run();
    expect(new Set(fileLocks([secret]).values())).toEqual(new Set([b.tree.sectionLock(locked)]));
  });
});

describe('what joins a locked section', () => {
  it('a new sub-section gets its name sealed, and a page restored from a backup is written sealed', async () => {
    await lock(a, locked);
    const lockId = a.tree.sectionLock(locked)!;
    const sub = await ask(a, 'POST', '/api/sections', { parentId: locked, name: 'Yeni konu' });
    await a.settler.run();
    expect(a.tree.records().section(sub.id as string)).toMatchObject({ name: '', nameEnc: expect.stringMatching(/^k1:/) });
    expect(a.tree.tree().sections.find((section) => section.id === sub.id)?.name).toBe('Yeni konu');

    const doc = new Y.Doc();
    doc.getXmlFragment('default').insert(0, [new Y.XmlText('yedekten gelen')]);
    const restored = crypto.randomUUID();
    const ydoc = Buffer.from(Y.encodeStateAsUpdate(doc)).toString('base64');
    await ask(a, 'POST', '/api/import', { pages: [{ id: restored, sectionId: sub.id, title: 'Yedek sayfası', position: 1, ydoc }] });
    const file = folder.files.files.get(`${PAGES_DIR}/${restored}/d1.yjs`)!.bytes;
    expect(frameLock(file)).toBe(lockId);
    expect(holds(file, 'yedekten gelen')).toBe(false);
    expect(await textOf(a, restored)).toBe('yedekten gelen');
    await a.settler.run();
    expect(a.tree.records().page(restored)).toMatchObject({ title: '', titleEnc: expect.stringMatching(/^k1:/) });
  });
});

describe('files sealed with another lock', () => {
  it('wait while that lock is closed here and are converted once it opens', async () => {
    await lock(a, locked);
    await lock(a, plainSection, 'ikinci şifre');
    const [first, second] = [a.tree.sectionLock(locked)!, a.tree.sectionLock(plainSection)!];
    // A file of a page under the first lock, still sealed with the second (as a move left it elsewhere).
    const path = `${PAGES_DIR}/${secret}/d9.yjs`;
    const doc = new Y.Doc();
    doc.getXmlFragment('default').insert(0, [new Y.XmlText('başka kilitle')]);
    folder.files.put(path, await a.keyring.sealFile(second, encodeFrame({ cihaz: 'd9', zaman: 1 }, Y.encodeStateAsUpdate(doc))));
    await b.refresh();
    await ask(b, 'POST', `/api/sections/${locked}/unlock`, { password: PASSWORD });
    await b.settler.run();
    expect(frameLock(folder.files.files.get(path)!.bytes)).toBe(second);
    await ask(b, 'POST', `/api/sections/${plainSection}/unlock`, { password: 'ikinci şifre' });
    await b.settler.run();
    expect(frameLock(folder.files.files.get(path)!.bytes)).toBe(first);
    expect(await textOf(b, secret)).toContain('başka kilitle');
  });
});

describe('a service built without sealing', () => {
  it('offers no locks, and keeps sections locked elsewhere closed', async () => {
    await lock(a, locked);
    const keyless = new LocalBackend(folder.device('d4'), { pollMs: 0 });
    await keyless.ready;
    expect(((await ask(keyless, 'GET', '/api/auth/me')).features as Answer).locks).toBe(false);
    expect(keyless.tree.tree().sections.find((section) => section.id === locked)?.lock).toBe('closed');
    expect(await rejection(ask(keyless, 'POST', `/api/sections/${locked}/unlock`, { password: PASSWORD }))).toEqual([403, 'yanlis_sifre', 'Şifre yanlış.']);
    expect(await rejection(keyless.withPage(plainPage, async (page) => typeParagraph(page, 'açık')).then(() => keyless.withPage(secret, async () => undefined)))).toEqual([
      423,
      'kilitli',
      'Bu sayfa kilitli bir bölümde; önce bölümün kilidini aç.',
    ]);
  });
});

describe('sealed uploads', () => {
  it('an image added to a page of a locked section is sealed under a new id each time, even while closed', async () => {
    await lock(a, locked);
    const first = await upload(a, PNG, secret);
    await ask(a, 'POST', '/api/locks/close');
    const second = await upload(a, PNG, secret);
    expect(first).not.toBe(second);
    expect(folder.files.paths(IMAGES_DIR)).toEqual(expect.arrayContaining([`${IMAGES_DIR}/${first}.png.sfr`, `${IMAGES_DIR}/${second}.png.sfr`]));
    expect(await a.imageData(second)).toBeNull();
    await ask(a, 'POST', `/api/sections/${locked}/unlock`, { password: PASSWORD });
    expect(await a.imageData(second)).toEqual({ mime: 'image/png', bytes: PNG });
  });
});

/**
 * Device d1's view of the folder as a program that is killed at its `at`-th write from the time
 * it is armed: that write and everything after it fail. Unarmed, it counts the writes and their paths.
 */
function killable(storage: FolderStorage) {
  const written: string[] = [];
  let armedAt = Infinity;
  let dead = false;
  const alive = () => {
    if (dead) throw new Error('program bitti');
  };
  const killable: FolderStorage = {
    info: () => storage.info(),
    list: async (dir, deep) => (alive(), storage.list(dir, deep)),
    read: async (path) => (alive(), storage.read(path)),
    remove: async (path) => (alive(), storage.remove(path)),
    write: async (path, bytes) => {
      alive();
      written.push(path);
      if (written.length >= armedAt) {
        dead = true;
        throw new Error('program bitti');
      }
      return storage.write(path, bytes);
    },
  };
  return { storage: killable, written, arm: (at: number) => (armedAt = written.length + at), mark: () => written.length };
}

/** The same device started again on the folder, after its settle passes. */
async function restarted(device: string): Promise<LocalBackend> {
  const backend = await startBackend(folder.device(device));
  await backend.refresh();
  await backend.settler.run();
  return backend;
}

describe('setting a lock cut short', () => {
  it('at any of its writes: after a restart and its settle passes nothing of the section is plain, images and every tree file included', async () => {
    // A first run counts the writes of setting the lock.
    const dry = killable(folder.device('d1'));
    const counting = await startBackend(dry.storage);
    const start = dry.mark();
    await lock(counting, locked);
    const paths = dry.written.slice(start);
    expect(paths.length).toBeGreaterThan(8);

    for (let at = 1; at <= paths.length; at++) {
      await prepare();
      const run = killable(folder.device('d1'));
      const doomed = await startBackend(run.storage);
      await ask(doomed, 'POST', `/api/sections/${locked}/lock`, { password: PASSWORD });
      run.arm(at);
      await ask(doomed, 'POST', `/api/sections/${locked}/lock`, { confirm: true }).catch(() => undefined);
      await doomed.settler.run().catch(() => undefined);
      const where = `killed at write ${at} of ${paths.length} (${paths[at - 1]})`;

      const after = await restarted('d1');
      const lockId = after.tree.sectionLock(locked);
      if (lockId === null) {
        // Killed before the lock was stored: nothing was set, and nothing is sealed.
        expect(at, where).toBe(1);
        expect(new Set(fileLocks([secret, welcome]).values()), where).toEqual(new Set([null]));
        continue;
      }
      expect(after.tree.isClosed(lockId), where).toBe(true);
      expect(new Set(fileLocks([secret, welcome]).values()), where).toEqual(new Set([lockId]));
      for (const path of folder.files.paths(TREE_DIR)) {
        for (const text of ['Sır sayfası', 'Hoş geldin', 'Gizli konu']) expect(holds(folder.files.files.get(path)!.bytes, text), `${where}: ${path} holds ${text}`).toBe(false);
      }
      const images = folder.files.paths(IMAGES_DIR);
      expect(images, where).toContain(`${IMAGES_DIR}/${ownImage}.png.sfr`);
      expect(images, where).not.toContain(`${IMAGES_DIR}/${ownImage}.png`);
      expect(images, where).toContain(`${IMAGES_DIR}/${sharedImage}.png`);
      // And what was sealed opens again with the password.
      expect(await ask(after, 'POST', `/api/sections/${locked}/unlock`, { password: PASSWORD })).toEqual({ ok: true });
      expect(await textOf(after, secret), where).toContain('kasadaki şifre 1234');
      expect(await after.imageData(ownImage), where).toEqual({ mime: 'image/png', bytes: PNG });
    }
  }, 120_000);
});

describe('files of a removed lock that arrive late', () => {
  it.each(['d1', 'd2'])('are made plain by the next settle passes of %s, though nothing reads the page', async (device) => {
    await lock(a, locked);
    const lockId = a.tree.sectionLock(locked)!;
    // A third device wrote the page and a snapshot while the lock was on; its files come in after the removal.
    const doc = new Y.Doc();
    doc.getXmlFragment('default').insert(0, [new Y.XmlText('üçüncü cihazdan')]);
    const late = {
      [`${PAGES_DIR}/${secret}/d3.yjs`]: await a.keyring.sealFile(lockId, encodeFrame({ cihaz: 'd3', zaman: 1 }, Y.encodeStateAsUpdate(doc))),
      [`${HISTORY_DIR}/${secret}/1734200000000-d3.yjs`]: await a.keyring.sealFile(lockId, encodeFrame({ title: 'x', excerpt: 'x', createdAt: new Date(1734200000000).toISOString() }, Y.encodeStateAsUpdate(doc))),
    };
    expect(await ask(a, 'DELETE', `/api/sections/${locked}/lock`, { password: PASSWORD })).toEqual({ ok: true });
    await b.refresh();
    for (const [path, bytes] of Object.entries(late)) folder.files.put(path, bytes);

    if (device === 'd1') await restarted('d1');
    else {
      await b.refresh();
      await b.settler.run();
    }
    const files = fileLocks([secret, welcome]);
    for (const path of Object.keys(late)) expect(files.get(path)).toBeNull();
    expect(new Set(files.values())).toEqual(new Set([null]));
    expect(holds(folder.files.files.get(`${PAGES_DIR}/${secret}/d3.yjs`)!.bytes, 'üçüncü cihazdan')).toBe(true);
  });
});
