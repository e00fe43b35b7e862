// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import type { DriveStatus } from '../../state/DriveService';
import { DROPBOX, FakeDriveService, GOOGLE } from '../../state/FakeDriveService';
import { FakeApi } from './testing/FakeApi';
import { answer, byText, click, settle, showDialogs, testStore, unmountDialogs } from './testing/dialogTest';

const lastSync = new Date(2026, 2, 5, 9, 7).getTime();
const connected: Partial<DriveStatus> = { account: 'ayse@example.com', provider: 'google', providers: [GOOGLE, DROPBOX] };
const explanation =
  'Eşitleme kendiliğinden yapılır: bu cihazda bir şey yazınca birkaç saniye içinde, diğer cihazlardan gelenler için dakikada bir. Beklemek istemezsen "Şimdi eşitle".';
const offText = (names: string) =>
  `Bağlanınca notların, seçtiğin depoda (${names}) "Velinto" adlı bir klasöre de kaydedilir ve aynı hesaba bağladığın diğer cihazlarınla kendiliğinden eşitlenir. Notların bu cihazda durmaya devam eder; internet yokken de yazabilirsin.`;
const privacy = 'Uygulama deponda yalnız kendi klasörünü ve kendi oluşturduğu dosyaları görebilir; diğer dosyalarına erişemez.';

async function openDrive(status: Partial<DriveStatus>) {
  const service = new FakeDriveService(status);
  const store = testStore(new FakeApi());
  store.attachDrive(service);
  store.openDialog({ type: 'drive' });
  await showDialogs(store);
  return { store, service };
}

const paragraphs = () => [...document.querySelectorAll('.dialog-body p')].map((p) => p.textContent!.replace(/\s+/g, ' ').trim());

/** The footer's buttons as "<text>" with " [primary]", " [disabled]" and " [focused]" as they apply. */
const footer = () =>
  [...document.querySelectorAll<HTMLButtonElement>('.dialog-foot button')].map(
    (b) =>
      `${b.textContent}${b.classList.contains('btn-primary') ? ' [primary]' : ''}${b.disabled ? ' [disabled]' : ''}${document.activeElement === b ? ' [focused]' : ''}`,
  );

/** The buttons that connect: one per provider, or "Yeniden bağlan". */
const connectButtons = () => [...document.querySelectorAll<HTMLButtonElement>('.dialog-foot button')].filter((b) => / bağlan$/.test(b.textContent!));

describe('DriveDialog', () => {
  afterEach(() => unmountDialogs());

  it.each<[string, Partial<DriveStatus>, string[], string[]]>([
    [
      'off with one provider',
      { providers: [GOOGLE] },
      [offText('Google Drive'), privacy],
      ["Google Drive'a bağlan [primary] [focused]", 'Kapat'],
    ],
    [
      'off with two providers after a failed connect',
      { providers: [GOOGLE, DROPBOX], message: 'Google hesabına ulaşılamadı.' },
      [offText('Google Drive ya da Dropbox'), `${privacy} Aynı anda bir depo bağlı olur.`, 'Google hesabına ulaşılamadı.'],
      ["Google Drive'a bağlan [primary] [focused]", "Dropbox'a bağlan", 'Kapat'],
    ],
    ['off in a build that offers no drive', { providers: [] }, ['Drive bağlantısı bu ortamda kurulamıyor.'], ['Kapat [focused]']],
    [
      'connecting to Dropbox',
      { state: 'connecting', provider: 'dropbox', providers: [GOOGLE, DROPBOX] },
      ['Tarayıcında açılan Dropbox sayfasında hesabını seç ve izin ver. Bitince bu pencere kendiliğinden güncellenir.'],
      ['Vazgeç [focused]', 'Kapat'],
    ],
    [
      'idle after a pass',
      { ...connected, state: 'idle', lastSync },
      ['Bağlı hesap: ayse@example.com (Google Drive)', 'Son eşitleme: 5 Mar 09:07', explanation],
      ['Şimdi eşitle [focused]', 'Bağlantıyı kes', 'Kapat'],
    ],
    [
      'idle before the first pass, on Dropbox',
      { ...connected, state: 'idle', provider: 'dropbox' },
      ['Bağlı hesap: ayse@example.com (Dropbox)', 'Henüz eşitlenmedi.', explanation],
      ['Şimdi eşitle [focused]', 'Bağlantıyı kes', 'Kapat'],
    ],
    [
      'syncing',
      { ...connected, state: 'syncing', lastSync },
      ['Bağlı hesap: ayse@example.com (Google Drive)', 'Eşitleniyor…', explanation],
      ['Eşitleniyor… [disabled]', 'Bağlantıyı kes [focused]', 'Kapat'],
    ],
    [
      'error',
      { ...connected, state: 'error', lastSync, message: "Drive'a ulaşılamadı." },
      [
        'Bağlı hesap: ayse@example.com (Google Drive)',
        'Son eşitleme: 5 Mar 09:07',
        explanation,
        "Drive'a ulaşılamadı. Notların bu cihazda güvende; bağlantı gelince kendiliğinden eşitlenecek.",
      ],
      ['Şimdi eşitle [focused]', 'Bağlantıyı kes', 'Kapat'],
    ],
    [
      'expired',
      { ...connected, state: 'expired', lastSync, message: 'Drive izni geri alındı.' },
      [
        'Bağlı hesap: ayse@example.com (Google Drive)',
        'Eşitleme durdu.',
        'Drive izni geri alındı. Notların bu cihazda duruyor; eşitlemenin sürmesi için yeniden bağlan.',
      ],
      ['Yeniden bağlan [primary] [focused]', 'Bağlantıyı kes', 'Kapat'],
    ],
  ])('%s: says what it should and offers the right buttons', async (_name, status, body, buttons) => {
    await openDrive(status);
    expect(document.querySelector('h2')!.textContent).toBe('Drive ile eşitle');
    expect(paragraphs()).toEqual(body);
    expect(footer()).toEqual(buttons);
  });

  it.each<[string, Partial<DriveStatus>, string, string]>([
    ['connects with the provider chosen', { providers: [GOOGLE, DROPBOX] }, "Dropbox'a bağlan", 'connect dropbox'],
    ['reconnects with the provider that was connected', { ...connected, state: 'expired', provider: 'dropbox' }, 'Yeniden bağlan', 'connect dropbox'],
  ])('%s and cannot connect again until that ends, whatever its outcome', async (_name, status, label, call) => {
    const { store, service } = await openDrive(status);
    await click(byText(label));
    expect(service.calls).toEqual([call]);
    expect(connectButtons().map((b) => b.disabled)).toEqual(connectButtons().map(() => true));
    await act(async () => service.finish(new Error('İzin verilmedi.')));
    await settle();
    // The failure reaches the user through the status message, not through the dialog.
    expect(store.getState().toasts).toEqual([]);
    expect(connectButtons().map((b) => b.disabled)).toEqual(connectButtons().map(() => false));
  });

  it('syncs now, follows the status as it changes, and keeps reconnecting off while its pass runs', async () => {
    const { service } = await openDrive({ ...connected, state: 'idle' });
    await click(byText('Şimdi eşitle'));
    expect(service.calls).toEqual(['syncNow']);
    await act(async () => service.set({ state: 'syncing' }));
    expect(paragraphs()[1]).toBe('Eşitleniyor…');
    await act(async () => service.set({ state: 'expired', message: 'Drive izni geri alındı.' }));
    const reconnect = () => byText('Yeniden bağlan') as HTMLButtonElement;
    expect(reconnect().disabled).toBe(true);
    await act(async () => service.finish());
    await settle();
    expect(reconnect().disabled).toBe(false);
  });

  it('cancels a sign-in that waits', async () => {
    const { service } = await openDrive({ state: 'connecting', provider: 'google' });
    await click(byText('Vazgeç'));
    expect(service.calls).toEqual(['cancelConnect']);
  });

  it.each([
    ['confirmed', true, ['disconnect']],
    ['declined', false, []],
  ])('asks before disconnecting and, %s, opens the sync dialog again', async (_name, confirmed, calls) => {
    const { store, service } = await openDrive({ ...connected, state: 'idle' });
    await click(byText('Bağlantıyı kes'));
    expect(store.getState().dialog).toMatchObject({
      type: 'confirm',
      title: 'Drive bağlantısı kesilsin mi?',
      message:
        "Bu cihaz Drive ile eşitlenmeyi bırakır. Notların silinmez: hem bu cihazda hem Drive'da olduğu gibi kalır. İstediğinde yeniden bağlanabilirsin.",
      confirmText: 'Bağlantıyı kes',
    });
    expect(service.calls).toEqual([]);
    await answer(store, confirmed);
    expect(service.calls).toEqual(calls);
    expect(store.getState().dialog).toEqual({ type: 'drive' });
    expect(document.querySelector('h2')!.textContent).toBe('Drive ile eşitle');
  });

  it('closes at once when the program has no sync service', async () => {
    const store = testStore(new FakeApi());
    store.openDialog({ type: 'drive' });
    await showDialogs(store);
    await settle();
    expect(store.getState().dialog).toBeNull();
  });
});
