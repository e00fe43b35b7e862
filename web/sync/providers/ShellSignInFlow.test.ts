import { describe, expect, it, vi } from 'vitest';
import type { ShellInvoke } from '../../storage/shellInvoke';
import { SyncError } from '../SyncError';
import { DriveVault } from './DriveVault';
import { parseDriveConnection } from './DriveConnection';
import { SIGN_IN_CANCELLED, ShellSignInFlow } from './ShellSignInFlow';

describe('ShellSignInFlow', () => {
  it('passes ports only when there are some, and the state when given, and answers the address', async () => {
    const invoke = vi.fn<ShellInvoke>(async () => ({ adres: 'http://127.0.0.1:50000' }));
    const flow = new ShellSignInFlow(invoke);
    expect(await flow.begin()).toBe('http://127.0.0.1:50000');
    await flow.begin([]);
    await flow.begin([53682, 53683]);
    await flow.begin(undefined, 'durum-1');
    await flow.begin([53682], 'durum-2');
    expect(invoke.mock.calls.map((call) => call.slice(0, 2))).toEqual([
      ['oauth_baslat', undefined],
      ['oauth_baslat', undefined],
      ['oauth_baslat', { kapilar: [53682, 53683] }],
      ['oauth_baslat', { durum: 'durum-1' }],
      ['oauth_baslat', { kapilar: [53682], durum: 'durum-2' }],
    ]);
    await flow.open('https://consent.example/?a=1');
    await flow.cancel();
    expect(invoke).toHaveBeenCalledWith('oauth_ac', { adres: 'https://consent.example/?a=1' });
    expect(invoke).toHaveBeenLastCalledWith('oauth_iptal');
  });

  it('parses the redirect query', async () => {
    const flow = new ShellSignInFlow(async () => 'state=x&code=a%2Fb');
    const params = await flow.wait();
    expect([params.get('state'), params.get('code')]).toEqual(['x', 'a/b']);
  });

  it.each([
    ['iptal', SIGN_IN_CANCELLED],
    ['zaman_asimi', 'Tarayıcıdan yanıt gelmedi. Yeniden dene.'],
    ['İzin isteği başlatılmadı.', 'İzin isteği başlatılmadı.'],
    ['', 'İzin yanıtı alınamadı.'],
    [new Error('bridge gone'), 'İzin yanıtı alınamadı.'],
  ])('turns the wait rejection %j into a fatal failure', async (reason, message) => {
    const failure = new ShellSignInFlow(async () => Promise.reject(reason)).wait();
    await expect(failure).rejects.toBeInstanceOf(SyncError);
    await expect(failure).rejects.toMatchObject({ kind: 'fatal', message });
  });

  it('fails with the shell text when the listener or the browser cannot start', async () => {
    const refuse: ShellInvoke = async () => Promise.reject('Yanıt kapısı açılamadı: ayrılmış kapıların hepsi başka bir programda.');
    await expect(new ShellSignInFlow(refuse).begin([1])).rejects.toMatchObject({
      kind: 'fatal',
      message: 'Yanıt kapısı açılamadı: ayrılmış kapıların hepsi başka bir programda.',
    });
    await expect(new ShellSignInFlow(refuse).open('https://x.example/')).rejects.toBeInstanceOf(SyncError);
  });
});

describe('DriveVault', () => {
  it('reads, writes and clears the entry "drive"', async () => {
    const stored = new Map<string, string>();
    const invoke = vi.fn<ShellInvoke>(async (command, args) => {
      const { ad, deger } = args as { ad: string; deger?: string };
      if (command === 'kasa_oku') return stored.get(ad) ?? null;
      if (command === 'kasa_yaz') stored.set(ad, deger ?? '');
      if (command === 'kasa_sil') stored.delete(ad);
      return null;
    });
    const vault = new DriveVault(invoke);
    expect(await vault.read()).toBeNull();
    await vault.write('{"ş":1}');
    expect([...stored]).toEqual([['drive', '{"ş":1}']]);
    expect(await vault.read()).toBe('{"ş":1}');
    await vault.clear();
    expect(await vault.read()).toBeNull();
  });

  it.each([
    ['read', 'Bağlantı bilgisi okunamadı: Permission denied (os error 13)', 'Bağlantı bilgisi okunamadı: Permission denied (os error 13)'],
    ['write', 'Bağlantı bilgisi kaydedilemedi: No space left on device (os error 28)', 'Bağlantı bilgisi kaydedilemedi: No space left on device (os error 28)'],
    ['clear', undefined, 'Bağlantı bilgisi silinemedi.'],
  ] as const)('fails a refused %s with the shell text as a SyncError', async (operation, reason, message) => {
    const vault = new DriveVault(async () => Promise.reject(reason));
    const action = operation === 'write' ? vault.write('{}') : vault[operation]();
    await expect(action).rejects.toBeInstanceOf(SyncError);
    await expect(action).rejects.toMatchObject({ message });
  });
});

describe('parseDriveConnection', () => {
  const full = { provider: 'dropbox', refreshToken: 'r', account: 'a@b', folderId: 'uygulama-klasoru' };
  it.each([
    ['a full record', JSON.stringify(full), full],
    ['no provider means Google', JSON.stringify({ ...full, provider: undefined }), { ...full, provider: 'google' }],
    ['an empty refresh token', JSON.stringify({ ...full, refreshToken: '' }), null],
    ['no account', JSON.stringify({ ...full, account: undefined }), null],
    ['a number as folder id', JSON.stringify({ ...full, folderId: 5 }), null],
    ['an unknown provider', JSON.stringify({ ...full, provider: 'onedrive' }), null],
    ['text that is not JSON', '{', null],
    ['JSON null', 'null', null],
    ['no entry', null, null],
  ])('%s', (_name, text, expected) => {
    expect(parseDriveConnection(text)).toEqual(expected);
  });
});
