import { beforeEach, describe, expect, it } from 'vitest';
import * as Y from 'yjs';
import type { LockRecord } from './lockBookkeeping';
import { notFound, rejection } from './testing/rejection';
import { LOCK_BOX, TestTree } from './testing/TestTree';
import { LOCK } from './testing/ids';

const OTHER = '9b2e58c1-6a0c-4e43-8a43-7a3f0d6b1c2e';
const BOX = { salt: 'c2FsdA==', iv: 'aXY=', ct: 'Y3Q=' };
const RECORD: LockRecord = { id: LOCK, pub: 'cHVi', pw: { ...BOX, iter: 600000 }, rec: BOX, createdAt: '2024-01-01T00:00:00.000Z' };
let t: TestTree;
let notebook: string;
let section: string;

beforeEach(async () => {
  t = new TestTree();
  ({ notebook, section } = await t.basic());
});

describe('lock records', () => {
  it('setLock stores the record with its boxes as JSON text and sets the section’s lock', async () => {
    await t.tree.setLock(section, RECORD);
    expect(t.get('locks', LOCK, 'pw')).toBe(JSON.stringify(RECORD.pw));
    expect(t.get('sections', section, 'lockId')).toBe(LOCK);
    expect(t.tree.locks()).toEqual([RECORD]);
    expect(await rejection(t.tree.setLock(section, { ...RECORD, id: OTHER }))).toEqual([409, 'kilit_var', 'Bu bölümün zaten bir şifresi var.']);
    t.keys.open.add(LOCK);
    const sub = await t.section(notebook, 'Konu', section);
    expect(await rejection(t.tree.setLock(sub, RECORD))).toEqual([400, 'gecersiz_istek', 'Şifre yalnız bölüme konabilir.']);
    expect(await rejection(t.tree.setLock(OTHER, RECORD))).toEqual(notFound('Bölüm'));
  });

  it('reads only well-formed records, cached until the document changes', async () => {
    const put = (id: string, fields: Record<string, unknown>) => t.tree.maps.locks.set(id, new Y.Map(Object.entries({ pub: 'cHVi', pw: LOCK_BOX, rec: LOCK_BOX, ...fields })));
    put(LOCK, { open: 'a2V5' });
    put('b1', { pw: '{"salt":"a","iv":"b"}' });
    put('b2', { rec: 'not json' });
    put('b3', { pub: 5 });
    put('b4', { pw: JSON.stringify({ ...BOX, iter: '600000' }) });
    put('b5', { rec: '[1]' });
    const first = t.tree.locks();
    expect(first).toEqual([{ id: LOCK, pub: 'cHVi', pw: BOX, rec: BOX, createdAt: '', open: 'a2V5' }]);
    expect(t.tree.locks()).toBe(first);
    await t.tree.setLockPassword(LOCK, { ...BOX, salt: 'eWVuaQ==', iter: 1000 });
    expect(t.tree.locks()[0].pw).toEqual({ ...BOX, salt: 'eWVuaQ==', iter: 1000 });
    expect(await rejection(t.tree.setLockPassword(OTHER, BOX))).toEqual(notFound('Kilit'));
  });

  it('removeLock keeps the key in the record and frees the section, which still tells whose pages they were', async () => {
    const page = await t.page(section);
    const sub = await t.section(notebook, 'Konu', section);
    t.keys.open.add(LOCK);
    await t.tree.setLock(section, RECORD);
    const subPage = await t.page(sub);
    expect(t.tree.lockedPages()).toEqual(new Map([[page, LOCK], [subPage, LOCK]]));
    expect(t.tree.removedLockPages().size).toBe(0);
    await t.tree.removeLock(section, LOCK, 'cHJpdmF0ZQ==');
    expect(t.get('locks', LOCK, 'open')).toBe('cHJpdmF0ZQ==');
    expect(t.tree.sectionLock(section)).toBeNull();
    expect(t.tree.lockedPages().size).toBe(0);
    expect(t.tree.removedLockPages()).toEqual(new Map([[page, LOCK], [subPage, LOCK]]));
    expect(await rejection(t.tree.removeLock(section, OTHER, 'x'))).toEqual(notFound('Bölüm'));
    // A new lock on the section takes the removed one's place.
    await t.tree.setLock(section, { ...RECORD, id: OTHER });
    expect(t.tree.lockedPages()).toEqual(new Map([[page, OTHER], [subPage, OTHER]]));
    expect(t.tree.removedLockPages().size).toBe(0);
  });

  it('setLock records the images to be sealed in the same commit', async () => {
    const before = t.storage.calls.write;
    await t.tree.setLock(section, RECORD, { 'a1b2c3d4-0000-4000-8000-000000000001': LOCK });
    expect(t.tree.sealedImages()).toEqual(new Map([['a1b2c3d4-0000-4000-8000-000000000001', LOCK]]));
    expect(t.storage.calls.write).toBe(before + 1);
  });
});

describe('sealed texts', () => {
  it('finds every title and sub-section name stored otherwise than its lock wants', async () => {
    const locked = section;
    const sub = await t.section(notebook, 'Konu', locked);
    const plainSection = await t.section(notebook, 'Düz');
    const plainSub = await t.section(notebook, 'Düz konu', plainSection);
    const ok = await t.page(locked, '');
    const plainUnderLock = await t.page(sub, 'Açıkta');
    const wrongLock = await t.page(locked, '');
    const sealedWithout = await t.page(plainSection, '');
    await t.page(plainSection, 'Düz sayfa');
    t.lock(locked, LOCK, true);
    t.set('pages', ok, 'titleEnc', await t.keys.sealText(LOCK, 'iyi'));
    t.set('pages', wrongLock, 'titleEnc', await t.keys.sealText(OTHER, 'yanlış'));
    t.set('pages', sealedWithout, 'titleEnc', await t.keys.sealText(LOCK, 'fazla'));
    t.set('sections', plainSub, 'nameEnc', await t.keys.sealText(LOCK, 'eski'));
    const found = t.tree.misplacedTexts();
    expect(new Set(found.map((one) => `${one.kind} ${one.id} ${one.lock}`))).toEqual(
      new Set([`page ${plainUnderLock} ${LOCK}`, `page ${wrongLock} ${LOCK}`, `page ${sealedWithout} null`, `section ${sub} ${LOCK}`, `section ${plainSub} null`]),
    );
    expect(found.find((one) => one.id === plainUnderLock)).toMatchObject({ plain: 'Açıkta', sealed: '' });
    expect(t.tree.sealedTexts()).toHaveLength(4);
  });

  it('applyTexts stores each change only while its record still holds what it was computed from', async () => {
    const sub = await t.section(notebook, 'Konu', section);
    const stale = await t.page(sub, 'Eski');
    const fresh = await t.page(sub, 'Yeni');
    t.lock(section, LOCK, true);
    const found = t.tree.misplacedTexts();
    const entry = (id: string) => found.find((one) => one.id === id)!;
    await t.tree.patchPage(stale, { title: 'Değişti' });
    const sealed = (n: number) => `k1:${LOCK}:${n}`;
    await t.tree.applyTexts([
      { ...entry(stale), store: { sealed: sealed(1) } },
      { ...entry(fresh), store: { sealed: sealed(2) } },
      { ...entry(sub), store: { sealed: sealed(3) } },
    ]);
    expect([t.get('pages', fresh, 'title'), t.get('pages', fresh, 'titleEnc')]).toEqual(['', sealed(2)]);
    // The rename meanwhile sealed the stale page's new title itself; the change computed before it must not win.
    expect(t.row(stale).title).toBe('Değişti');
    expect([t.get('sections', sub, 'name'), t.get('sections', sub, 'nameEnc')]).toEqual(['', sealed(3)]);
    expect(t.tree.misplacedTexts()).toEqual([]);
    await t.tree.applyTexts([{ kind: 'page', id: fresh, lock: null, plain: '', sealed: sealed(2), store: { plain: 'Yeni' } }]);
    expect([t.get('pages', fresh, 'title'), t.get('pages', fresh, 'titleEnc')]).toEqual(['Yeni', undefined]);
  });
});

describe('sealed images', () => {
  it('markImages changes the records and writes the tree only when something changes', async () => {
    const writes = () => t.storage.calls.write;
    const before = writes();
    await t.tree.markImages({ a: LOCK, b: LOCK }, []);
    expect(writes()).toBe(before + 1);
    await t.tree.markImages({ a: LOCK }, ['c']);
    expect(writes()).toBe(before + 1);
    await t.tree.markImages({ a: OTHER }, ['b']);
    expect(t.tree.sealedImages()).toEqual(new Map([['a', OTHER]]));
    expect(writes()).toBe(before + 2);
  });
});
