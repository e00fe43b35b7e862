// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AppStore } from '../../state/AppStore';
import { DROPBOX, GOOGLE } from '../../state/FakeDriveService';
import { notebook, section } from '../../state/testing';
import type { SaveOutcome } from '../saveOrDownload';
import { FakeApi } from '../dialogs/testing/FakeApi';
import { byText, click, dialogText, settle, showDialogs, testStore, typeInto, unmountDialogs } from '../dialogs/testing/dialogTest';
import { recoveryKeyFileName } from './recoveryKeyFile';

const saved = vi.hoisted(() => ({ save: vi.fn<(name: string, blob: Blob) => Promise<SaveOutcome>>() }));
vi.mock('../saveOrDownload', () => ({ saveOrDownload: saved.save }));

const KEY = '0123-4567-89AB-CDEF-GHJK-MNPQ-RSTV-WXYZ';
const LOCK_PATH = '/api/sections/s1/lock';
const tree = { notebooks: [notebook('n1')], sections: [section('s1', 'n1', 1, null, { name: 'İş: "Gizli"' })], pages: [] };

let fake: FakeApi;

async function openLockDialog(type: string): Promise<AppStore> {
  fake.on('GET', '/api/tree', tree);
  const store = testStore(fake, { ...tree, notebookId: 'n1', sectionId: 's1' });
  store.openDialog({ type, sectionId: 's1' });
  await showDialogs(store);
  return store;
}

/** The input labelled `label` in the open dialog. */
function field(label: string): HTMLInputElement {
  const labelElement = byText(label, 'label');
  return document.getElementById(labelElement.getAttribute('for')!) as HTMLInputElement;
}

async function fill(values: Record<string, string>): Promise<void> {
  for (const [label, value] of Object.entries(values)) await typeInto(field(label), value);
}

const submitButton = () => document.querySelector<HTMLButtonElement>('.dialog-foot button[type="submit"]')!;
const alertLine = () => document.querySelector('[role="dialog"] [role="alert"]')?.textContent ?? null;
const writes = () => fake.calls.filter((c) => c.method !== 'GET');
const title = () => document.querySelector('.dialog-title')?.textContent;
const lastToast = (store: AppStore) => store.getState().toasts.map(({ text, kind }) => ({ text, kind })).at(-1);

async function submit(): Promise<void> {
  await click(submitButton());
  await settle();
}

beforeEach(() => {
  fake = new FakeApi();
  saved.save.mockReset();
});
afterEach(() => unmountDialogs());

describe('password rules in the lock dialogs', () => {
  const SET = { 'Şifre (en az 6 karakter)': 'kısa1', 'Şifre (yeniden)': 'kısa1' };
  it.each([
    ['lockSet', SET, 'Şifre en az 6 karakter olmalı.'],
    ['lockSet', { 'Şifre (en az 6 karakter)': 'uzun şifre', 'Şifre (yeniden)': 'uzun sifre' }, 'İki şifre aynı değil.'],
    ['lockChange', { 'Yeni şifre (en az 6 karakter)': 'yeni şifre', 'Yeni şifre (yeniden)': 'yeni şifre' }, 'Şimdiki şifreyi yaz.'],
    ['lockChange', { 'Şimdiki şifre': 'eski şifre', 'Yeni şifre (en az 6 karakter)': '12345', 'Yeni şifre (yeniden)': '12345' }, 'Şifre en az 6 karakter olmalı.'],
    ['lockChange', { 'Şimdiki şifre': 'eski şifre', 'Yeni şifre (en az 6 karakter)': 'yeni şifre', 'Yeni şifre (yeniden)': 'yeni' }, 'İki şifre aynı değil.'],
    ['lockRecover', { 'Kurtarma anahtarı': '   ', 'Yeni şifre (en az 6 karakter)': 'yeni şifre', 'Yeni şifre (yeniden)': 'yeni şifre' }, 'Kurtarma anahtarını yaz.'],
    ['lockRecover', { 'Kurtarma anahtarı': KEY, 'Yeni şifre (en az 6 karakter)': 'beş55', 'Yeni şifre (yeniden)': 'beş55' }, 'Şifre en az 6 karakter olmalı.'],
  ])('%s refuses %o with "%s" and sends nothing', async (type, values, problem) => {
    await openLockDialog(type);
    await fill(values);
    await submit();
    expect(alertLine()).toBe(problem);
    expect(writes()).toEqual([]);
  });

  it('counts characters as the user sees them, and keeps passwords away from completion and spell checking', async () => {
    fake.on('POST', LOCK_PATH, { recoveryKey: KEY });
    await openLockDialog('lockSet');
    for (const label of Object.keys(SET)) {
      expect(['type', 'autocomplete', 'spellcheck'].map((name) => field(label).getAttribute(name))).toEqual(['password', 'off', 'false']);
    }
    await fill({ 'Şifre (en az 6 karakter)': '🔒🔒🔒🔒🔒', 'Şifre (yeniden)': '🔒🔒🔒🔒🔒' });
    await submit();
    expect(alertLine()).toBe('Şifre en az 6 karakter olmalı.');
  });
});

describe('setting a password', () => {
  it('sends the password, shows the recovery key once ticked off, then sets the lock and reloads the tree', async () => {
    fake.on('POST', LOCK_PATH, (body: { password?: string }) => (body.password ? { recoveryKey: KEY } : { ok: true }));
    const store = await openLockDialog('lockSet');
    expect(title()).toBe('"İş: "Gizli"" bölümüne şifre koy');
    expect(dialogText()).toContain('Bölümün adı görünür kalır.');
    expect(dialogText()).toContain('Uzun bir şifre seç (birkaç sözcük olabilir): dosyalara ulaşan biri kısa şifreyi deneyerek bulabilir.');
    expect(submitButton().textContent).toBe('Devam');
    await fill({ 'Şifre (en az 6 karakter)': 'uzun bir şifre', 'Şifre (yeniden)': 'uzun bir şifre' });
    await submit();

    expect(title()).toBe('Kurtarma anahtarını kaydet');
    expect(document.querySelector('strong')?.textContent).toBe('yalnız bu anahtar');
    expect(field('Kurtarma anahtarı')).toMatchObject({ value: KEY, readOnly: true });
    expect(dialogText()).toContain('Vazgeçersen şifre konmaz.');
    expect(submitButton()).toMatchObject({ textContent: 'Şifreyi koy', disabled: true });
    const box = document.querySelector<HTMLInputElement>('input[type="checkbox"]')!;
    expect(box.closest('label')!.textContent).toBe(
      'Anahtarı kaydettim. Şifreyi de anahtarı da kaybedersem bu bölümün bir daha açılamayacağını biliyorum.',
    );
    await click(box);
    expect(submitButton().disabled).toBe(false);
    await submit();

    expect(writes()).toEqual([
      { method: 'POST', path: LOCK_PATH, body: { password: 'uzun bir şifre' } },
      { method: 'POST', path: LOCK_PATH, body: { confirm: true } },
    ]);
    expect(fake.paths('GET')).toEqual(['/api/tree']);
    expect(lastToast(store)).toEqual({
      text: '"İş: "Gizli"" bölümüne şifre kondu. Bölüm şu an açık; kilitlemek için bölüm menüsünde "Şimdi kilitle".',
      kind: 'info',
    });
    expect(store.getState().dialog).toBeNull();
  });

  it('leaves the section without a password when closed at the second step', async () => {
    fake.on('POST', LOCK_PATH, { recoveryKey: KEY });
    const store = await openLockDialog('lockSet');
    await fill({ 'Şifre (en az 6 karakter)': 'uzun bir şifre', 'Şifre (yeniden)': 'uzun bir şifre' });
    await submit();
    await click(byText('Vazgeç'));
    expect(store.getState().dialog).toBeNull();
    expect(writes().map((c) => c.body)).toEqual([{ password: 'uzun bir şifre' }]);
  });

  it('shows a refusal under the form, keeps what was typed and lets the user try again', async () => {
    fake.fail('POST', LOCK_PATH, 'Bu bölümün zaten bir şifresi var.');
    await openLockDialog('lockSet');
    await fill({ 'Şifre (en az 6 karakter)': 'uzun bir şifre', 'Şifre (yeniden)': 'uzun bir şifre' });
    await submit();
    expect(alertLine()).toBe('Bu bölümün zaten bir şifresi var.');
    expect(field('Şifre (yeniden)').value).toBe('uzun bir şifre');
    expect(submitButton()).toMatchObject({ textContent: 'Devam', disabled: false });
    expect(document.activeElement).toBe(field('Şifre (en az 6 karakter)'));
  });

  it('says "Bekle…" and holds the form while the request runs', async () => {
    let answer: (value: unknown) => void = () => undefined;
    fake.on('POST', LOCK_PATH, () => new Promise((resolve) => (answer = resolve)));
    await openLockDialog('lockSet');
    await fill({ 'Şifre (en az 6 karakter)': 'uzun bir şifre', 'Şifre (yeniden)': 'uzun bir şifre' });
    await submit();
    expect(submitButton()).toMatchObject({ textContent: 'Bekle…', disabled: true });
    expect(document.querySelector('fieldset')!.disabled).toBe(true);
    await act(async () => answer({ recoveryKey: KEY }));
    await settle();
    expect(title()).toBe('Kurtarma anahtarını kaydet');
  });
});

describe('the drive’s own retention', () => {
  const NOTE = 'Dropbox, silinen ve üzerine yazılan dosyaların eski hâllerini bir süre kendisi saklar; bu bölümün şifresiz eski kopyaları o süre dolana dek orada geri getirilebilir.';
  const connected = { state: 'idle', account: 'a@example.com', lastSync: null, message: null, skipped: [] } as const;
  it.each([
    ['a drive that keeps erased files', { ...connected, provider: 'dropbox', providers: [DROPBOX], keepsErased: true }, true],
    ['a drive that erases for good', { ...connected, provider: 'google', providers: [GOOGLE], keepsErased: false }, false],
    ['no connection', { ...connected, state: 'off', provider: null, providers: [GOOGLE, DROPBOX], keepsErased: false }, false],
  ] as const)('is told in one sentence when putting a password on, with %s', async (_, drive, told) => {
    fake.on('GET', '/api/tree', tree);
    const store = testStore(fake, { ...tree, notebookId: 'n1', sectionId: 's1', drive: { ...drive, providers: [...drive.providers], skipped: [] } });
    store.openDialog({ type: 'lockSet', sectionId: 's1' });
    await showDialogs(store);
    expect(dialogText().includes(NOTE)).toBe(told);
  });
});

describe('the recovery key at the second step', () => {
  async function atKeyStep(): Promise<AppStore> {
    fake.on('POST', LOCK_PATH, { recoveryKey: KEY });
    const store = await openLockDialog('lockSet');
    await fill({ 'Şifre (en az 6 karakter)': 'uzun bir şifre', 'Şifre (yeniden)': 'uzun bir şifre' });
    await submit();
    return store;
  }

  it('saves a text file with the key and says where it went; a cancelled save says nothing', async () => {
    saved.save.mockResolvedValueOnce({ kind: 'saved', path: '/home/ada/anahtar.txt' }).mockResolvedValueOnce({ kind: 'cancelled' });
    await atKeyStep();
    await click(byText('Dosyaya kaydet'));
    await settle();
    const [name, blob] = saved.save.mock.calls[0];
    expect(name).toBe('Velinto kurtarma anahtarı - İş   Gizli.txt');
    expect(blob.type).toBe('text/plain;charset=utf-8');
    const lines = (await blob.text()).split('\r\n');
    expect(lines[0]).toBe('Velinto kurtarma anahtarı');
    expect(lines[1]).toBe('Bölüm: İş: "Gizli"');
    expect(lines[2]).toMatch(/^Tarih: \d{2}\.\d{2}\.\d{4} \d{2}:\d{2}:\d{2}$/);
    expect(lines.slice(3)).toEqual([
      '',
      KEY,
      '',
      'Bölümün şifresi unutulursa bölümü yalnız bu anahtar açar.',
      'Bu dosyayı notlarının dışında, güvenli bir yerde sakla.',
      '',
    ]);
    expect(document.querySelector('[role="status"]')?.textContent).toBe('Kaydedildi: /home/ada/anahtar.txt');

    await click(byText('Dosyaya kaydet'));
    await settle();
    expect(document.querySelector('[role="status"]')).toBeNull();
    expect(alertLine()).toBeNull();
  });

  it('shows a failed save in the dialog', async () => {
    saved.save.mockRejectedValue(new Error('Dosya kaydedilemedi.'));
    await atKeyStep();
    await click(byText('Dosyaya kaydet'));
    await settle();
    expect(alertLine()).toBe('Dosya kaydedilemedi.');
  });

  it.each([
    ['copies the key', async () => undefined, { text: 'Kurtarma anahtarı panoya kopyalandı.', kind: 'info' }],
    ['says when the clipboard refuses', async () => Promise.reject(new Error('izin yok')), { text: 'Kopyalanamadı; anahtarı elle seçip kopyala.', kind: 'error' }],
  ])('%s', async (_name, writeText, toast) => {
    const write = vi.fn(writeText);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText: write }, configurable: true });
    const store = await atKeyStep();
    await click(byText('Kopyala'));
    await settle();
    expect(write).toHaveBeenCalledWith(KEY);
    expect(lastToast(store)).toEqual(toast);
  });
});

describe('changing, removing and recovering a password', () => {
  it('changes the password with the current one; a wrong current one is shown and nothing closes', async () => {
    fake.fail('POST', '/api/sections/s1/password', 'Şimdiki şifre yanlış.');
    const store = await openLockDialog('lockChange');
    expect(title()).toBe('"İş: "Gizli"" bölümünün şifresini değiştir');
    expect(dialogText()).toContain('Kurtarma anahtarın aynı kalır. Diğer cihazlarında da bundan sonra yeni şifre geçer.');
    await fill({ 'Şimdiki şifre': 'eski şifre', 'Yeni şifre (en az 6 karakter)': 'yeni şifre', 'Yeni şifre (yeniden)': 'yeni şifre' });
    await submit();
    expect(alertLine()).toBe('Şimdiki şifre yanlış.');

    fake.on('POST', '/api/sections/s1/password', { ok: true });
    await submit();
    expect(writes().at(-1)).toEqual({ method: 'POST', path: '/api/sections/s1/password', body: { password: 'eski şifre', newPassword: 'yeni şifre' } });
    expect(lastToast(store)).toEqual({ text: 'Bölümün şifresi değişti. Kurtarma anahtarın aynı kaldı.', kind: 'info' });
    expect(store.getState().dialog).toBeNull();
  });

  it('removes the password only once it is typed, as a danger action', async () => {
    fake.on('DELETE', LOCK_PATH, { ok: true });
    const store = await openLockDialog('lockRemove');
    expect(title()).toBe('"İş: "Gizli"" bölümünün şifresini kaldır');
    expect(dialogText()).toContain('İstersen sonra yeniden şifre koyabilirsin (yeni bir kurtarma anahtarı verilir).');
    expect(submitButton()).toMatchObject({ textContent: 'Şifreyi kaldır', disabled: true, className: 'btn btn-danger' });
    await fill({ 'Bölümün şifresi': 'doğru şifre' });
    await submit();
    expect(writes()).toEqual([{ method: 'DELETE', path: LOCK_PATH, body: { password: 'doğru şifre' } }]);
    expect(fake.paths('GET')).toEqual(['/api/tree']);
    expect(lastToast(store)).toEqual({ text: '"İş: "Gizli"" bölümünün şifresi kaldırıldı.', kind: 'info' });
  });

  it('opens the section with the recovery key and a new password', async () => {
    fake.fail('POST', '/api/sections/s1/unlock', 'Kurtarma anahtarı yanlış.');
    const store = await openLockDialog('lockRecover');
    expect(title()).toBe('"İş: "Gizli"": şifremi unuttum');
    expect(field('Kurtarma anahtarı')).toMatchObject({ type: 'text', placeholder: 'XXXX-XXXX-XXXX-XXXX-XXXX-XXXX-XXXX-XXXX' });
    await fill({ 'Kurtarma anahtarı': KEY.toLowerCase(), 'Yeni şifre (en az 6 karakter)': 'yeni şifre', 'Yeni şifre (yeniden)': 'yeni şifre' });
    await submit();
    expect(alertLine()).toBe('Kurtarma anahtarı yanlış.');

    fake.on('POST', '/api/sections/s1/unlock', { ok: true });
    await submit();
    expect(writes().at(-1)?.body).toEqual({ recoveryKey: KEY.toLowerCase(), newPassword: 'yeni şifre' });
    expect(lastToast(store)).toEqual({ text: '"İş: "Gizli"" bölümü açıldı ve yeni şifresi kondu.', kind: 'info' });
    expect(store.getState().dialog).toBeNull();
  });

  it('closes when its section goes away from the tree', async () => {
    const store = await openLockDialog('lockRemove');
    await act(async () => store.set({ sections: [] }));
    expect(store.getState().dialog).toBeNull();
  });
});

describe('recovery key file name', () => {
  it.each([
    ['Genel', 'Velinto kurtarma anahtarı - Genel.txt'],
    ['a\\b/c:d*e?f"g<h>i|j', 'Velinto kurtarma anahtarı - a b c d e f g h i j.txt'],
    [' /İş/ ', 'Velinto kurtarma anahtarı - İş.txt'],
    ['<>:', 'Velinto kurtarma anahtarı - bölüm.txt'],
  ])('%s → %s', (name, fileName) => {
    expect(recoveryKeyFileName(name)).toBe(fileName);
  });
});
