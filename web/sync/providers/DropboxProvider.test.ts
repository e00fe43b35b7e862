import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { dropboxContentHash } from '../../../tests/fakes/dropboxContentHash';
import { FakeDropbox } from '../../../tests/fakes/FakeDropbox';
import { FakeShell } from '../../../tests/fakes/FakeShell';
import { REMOTE_FILE_LIMIT, type ProviderAuth } from '../CloudProvider';
import { OversizeError } from '../SyncError';
import { syncFailure } from '../testing/syncFailure';
import { dropboxApiArg } from './dropboxApiArg';
import { dropboxRedirect } from './dropboxAuth';
import { DropboxProvider } from './DropboxProvider';
import { resolveDriveSettings } from './driveSettings';
import { relayRequest } from './relayRequest';
import { ShellSignInFlow } from './ShellSignInFlow';

let dropbox: FakeDropbox;
let shell: FakeShell;
let provider: DropboxProvider;

beforeEach(async () => {
  dropbox = await new FakeDropbox().start();
  shell = new FakeShell();
  const origin = dropbox.origin;
  const settings = resolveDriveSettings({ dropboxAppKey: FakeDropbox.APP_KEY, dropboxWeb: origin, dropboxApi: origin, dropboxContent: origin });
  provider = new DropboxProvider(settings, relayRequest(shell.invoke), () => dropbox.oauth.now());
});

afterEach(async () => {
  await dropbox.close();
});

function connected(): ProviderAuth {
  return provider.newAuth(dropbox.oauth.grant());
}

const utf8 = (text: string) => new TextEncoder().encode(text);


describe('Dropbox argument header and redirect', () => {
  it.each([
    [{ path: '/düz' }, '{"path":"/d\\u00fcz"}'],
    [{ path: '/ş' }, '{"path":"/\\u015f"}'],
    [{ path: 'a\u007fb' }, '{"path":"a\\u007fb"}'],
    [{ path: '😀' }, '{"path":"\\ud83d\\ude00"}'],
    [{ path: '/plain', mute: true }, '{"path":"/plain","mute":true}'],
  ])('writes %j as ASCII JSON', (value, header) => {
    expect(dropboxApiArg(value)).toBe(header);
    expect(JSON.parse(header)).toEqual(value);
  });

  it.each([
    ['http://127.0.0.1:53682', 'http://localhost:53682'],
    ['http://127.0.0.1:53682/cb', 'http://localhost:53682/cb'],
    ['http://127.0.0.1', 'http://localhost'],
    ['http://127.0.0.10:53682', 'http://127.0.0.10:53682'],
    ['http://localhost:53683', 'http://localhost:53683'],
  ])('sends the redirect %s as %s', (address, redirect) => {
    expect(dropboxRedirect(address)).toBe(redirect);
  });
});

describe('Dropbox sign-in', () => {
  it('signs in through the relay on a registered port under localhost', async () => {
    const auth = provider.newAuth();
    const refreshToken = await auth.authorize(new ShellSignInFlow(shell.invoke));
    expect(refreshToken).toMatch(/^rt-/);
    const consent = new URL(shell.opened[0]);
    expect(shell.calls.find((call) => call.command === 'oauth_baslat')?.args).toEqual({
      kapilar: [53682, 53683, 53684],
      durum: consent.searchParams.get('state'),
    });
    expect([...consent.searchParams.keys()]).toEqual([
      'client_id', 'redirect_uri', 'response_type', 'code_challenge', 'code_challenge_method', 'state', 'token_access_type', 'scope',
    ]);
    expect(consent.searchParams.get('redirect_uri')).toBe('http://localhost:53682');
    expect(consent.searchParams.get('scope')).toBe('files.metadata.read files.content.read files.content.write account_info.read');
    const form = new URLSearchParams(dropbox.seen('/oauth2/token')[0].body.toString());
    expect(form.get('client_secret')).toBeNull();
    expect(shell.calls.filter((call) => call.command === 'ag_istek')).toHaveLength(1);
    expect(await provider.open(auth)).toEqual({ account: 'deneme@example.com', folderId: 'uygulama-klasoru' });
    dropbox.email = '';
    expect((await provider.open(auth)).account).toBe('Dropbox hesabı');
  });

  it.each([
    ['the user refuses', () => (dropbox.oauth.denyWith = 'access_denied'), ['fatal', "Dropbox'ta izin verilmedi."]],
    ['another error', () => (dropbox.oauth.denyWith = 'server_error'), ['fatal', 'Dropbox izin vermedi (server_error).']],
    ['no refresh token', () => (dropbox.oauth.giveRefreshToken = false), ['fatal', 'Dropbox kalıcı bağlantı anahtarı vermedi; yeniden dene.']],
    [
      'the token endpoint refuses',
      () => dropbox.inject({ path: '/oauth2/token', status: 400, body: '{"error":"invalid_grant"}' }),
      ['fatal', 'Dropbox bağlantıyı tamamlamadı (invalid_grant).'],
    ],
  ])('fails when %s', async (_name, arrange, expected) => {
    arrange();
    const auth = provider.newAuth();
    expect(await syncFailure(auth.authorize(new ShellSignInFlow(shell.invoke)))).toEqual(expected);
    expect(await syncFailure(auth.token())).toEqual(['auth', 'Dropbox bağlantısı yok.']);
  });

  it.each([
    [400, ['auth', 'Dropbox bağlantısı geçersiz ya da izin geri alındı.']],
    [401, ['auth', 'Dropbox bağlantısı geçersiz ya da izin geri alındı.']],
    [500, ['retry', "Dropbox'a ulaşılamıyor (500)."]],
  ])('maps a refresh answered %i', async (status, expected) => {
    dropbox.inject({ path: '/oauth2/token', status });
    expect(await syncFailure(connected().token())).toEqual(expected);
  });
});

describe('Dropbox folder', () => {
  it('lists files only, through every page, with paths and content hashes', async () => {
    dropbox.pageLimit = 3;
    const files = ['/agac/A.yjs', '/sayfalar/p/A.yjs', '/sayfalar/p/B.yjs', '/Resimler/x.png', '/BENIOKU.txt'];
    for (const [i, path] of files.entries()) dropbox.put(path, utf8(`içerik ${i}`));
    const entries = await provider.remote(connected()).list();
    expect(entries.map((entry) => entry.name).sort()).toEqual(files.map((path) => path.slice(1)).sort());
    const readme = entries.find((entry) => entry.name === 'BENIOKU.txt');
    expect(readme).toEqual({
      id: dropbox.files.get('/benioku.txt')?.id,
      name: 'BENIOKU.txt',
      size: utf8('içerik 4').length,
      tag: dropboxContentHash(utf8('içerik 4')),
    });
    const lists = dropbox.seen('/2/files/list_folder');
    expect(lists.length).toBeGreaterThan(2);
    expect(JSON.parse(lists[0].body.toString())).toEqual({ path: '', recursive: true, limit: 1000 });
    expect(Object.keys(JSON.parse(lists[1].body.toString()))).toEqual(['cursor']);
  });

  it('reads 500 answers at most, and a listing cut short is a failure, not a smaller folder', { timeout: 120_000 }, async () => {
    dropbox.pageLimit = 1;
    const remote = provider.remote(connected());
    for (let i = 0; i < 500; i++) dropbox.put(`/f${String(i).padStart(3, '0')}`, utf8('x'));
    expect(await remote.list()).toHaveLength(500);
    dropbox.put('/f500', utf8('x'));
    const listsBefore = dropbox.seen('/2/files/list_folder').length;
    expect(await syncFailure(remote.list())).toEqual(['retry', 'Dropbox klasörünün listesi tamamlanamadı.']);
    expect(dropbox.seen('/2/files/list_folder').length - listsBefore).toBe(500);
  });

  it('uploads a name with Turkish letters, downloads it by id and overwrites it in place', async () => {
    const remote = provider.remote(connected());
    const first = await remote.upload('resimler/şekil ğ.png', utf8('bir'));
    const arg = dropbox.seen('/2/files/upload')[0].headers['dropbox-api-arg'];
    expect(arg).toBe('{"path":"/resimler/\\u015fekil \\u011f.png","mode":"overwrite","mute":true}');
    expect(first).toEqual({ id: expect.stringMatching(/^id:/), name: 'resimler/şekil ğ.png', size: 3, tag: dropboxContentHash(utf8('bir')) });
    const second = await remote.upload('resimler/şekil ğ.png', utf8('ikinci'), first);
    expect(second.id).toBe(first.id);
    expect(second.tag).not.toBe(first.tag);
    expect(new TextDecoder().decode(await remote.download(second))).toBe('ikinci');
    expect(JSON.parse(String(dropbox.seen('/2/files/download')[0].headers['dropbox-api-arg']))).toEqual({ path: first.id });
  });

  it('hashes content in 4 MiB blocks as Dropbox does', async () => {
    const big = new Uint8Array(4 * 1024 * 1024 + 5).fill(9);
    const entry = await provider.remote(connected()).upload('resimler/b.png', big);
    const { createHash } = await import('node:crypto');
    const block = (bytes: Uint8Array) => createHash('sha256').update(bytes).digest();
    const expected = createHash('sha256')
      .update(Buffer.concat([block(big.subarray(0, 4 * 1024 * 1024)), block(big.subarray(4 * 1024 * 1024))]))
      .digest('hex');
    expect(entry.tag).toBe(expected);
    expect(entry.size).toBe(big.length);
  });

  it('counts a file that is already gone as removed', async () => {
    const remote = provider.remote(connected());
    const entry = await remote.upload('agac/A.yjs', utf8('x'));
    await remote.remove(entry);
    expect(dropbox.files.size).toBe(0);
    await expect(remote.remove(entry)).resolves.toBeUndefined();
  });

  it('replaces by overwriting the path, erases as it removes, and refuses a file listed above 64 MiB', async () => {
    const remote = provider.remote(connected());
    const first = await remote.upload('gecmis/a/1700000000000-A.yjs', utf8('düz'));
    const second = await remote.replace(first.name, utf8('mühürlü'), first);
    expect(second.id).toBe(first.id);
    expect(new TextDecoder().decode(await remote.download(second))).toBe('mühürlü');
    const downloads = dropbox.seen('/2/files/download').length;
    await expect(remote.download({ ...second, size: REMOTE_FILE_LIMIT + 1 })).rejects.toBeInstanceOf(OversizeError);
    expect(dropbox.seen('/2/files/download')).toHaveLength(downloads);
    await remote.erase(second);
    expect(dropbox.files.size).toBe(0);
    expect(provider.keepsErased).toBe(true);
  });

  it('repeats a 401 once with a forced refresh, and a second 401 is the auth kind', async () => {
    const auth = connected();
    const remote = provider.remote(auth);
    await remote.list();
    dropbox.oauth.expireAccessTokens();
    await remote.list();
    expect(dropbox.oauth.refreshCount).toBe(2);
    dropbox.inject({ path: '/2/files', status: 401, times: 2 });
    expect(await syncFailure(remote.list())).toEqual(['auth', 'Dropbox bağlantısı reddedildi; yeniden bağlanmak gerekiyor.']);
  });

  it('asks for one refresh when two calls find the token expired together', async () => {
    const remote = provider.remote(connected());
    await Promise.all([remote.list(), remote.upload('BENIOKU.txt', utf8('x'))]);
    expect(dropbox.oauth.refreshCount).toBe(1);
  });

  it.each([
    ['a full account', () => (dropbox.quota = 1), ['fatal', "Dropbox'ta yer kalmadı."]],
    ['a 429', () => dropbox.inject({ path: '/2/files/upload', status: 429 }), ['retry', 'Dropbox şu anda yanıt vermiyor (429).']],
    ['a 503', () => dropbox.inject({ path: '/2/files/upload', status: 503 }), ['retry', 'Dropbox şu anda yanıt vermiyor (503).']],
    [
      'a conflict with a long summary',
      () => dropbox.inject({ path: '/2/files/upload', status: 409, body: JSON.stringify({ error_summary: `path/conflict/${'x'.repeat(80)}` }) }),
      ['fatal', `Dropbox isteği reddetti (409 path/conflict/${'x'.repeat(46)}).`],
    ],
    [
      'a bad request without a summary',
      () => dropbox.inject({ path: '/2/files/upload', status: 400, body: 'Error in call to API function' }),
      ['fatal', 'Dropbox isteği reddetti (400).'],
    ],
    [
      'an upload answer without an id',
      () => dropbox.inject({ path: '/2/files/upload', status: 200, body: '{"size":2}' }),
      ['retry', 'Dropbox yüklenen dosyanın kaydını vermedi.'],
    ],
  ])('maps %s', async (_name, arrange, expected) => {
    const remote = provider.remote(connected());
    arrange();
    expect(await syncFailure(remote.upload('resimler/x.png', utf8('12')))).toEqual(expected);
  });

  it('does not accept a missing file on download', async () => {
    const remote = provider.remote(connected());
    expect(await syncFailure(remote.download({ id: 'id:gone', name: 'x', size: 0, tag: '' }))).toEqual([
      'fatal',
      'Dropbox isteği reddetti (409 path/not_found/..).',
    ]);
  });

  it('fails to retry with the relay text when the service does not answer in time', async () => {
    const remote = provider.remote(connected());
    shell.relayOptions = { timeoutMs: 150 };
    dropbox.inject({ path: '/2/files/list_folder', status: 'hang' });
    const [kind, message] = await syncFailure(remote.list());
    expect(kind).toBe('retry');
    expect(message).toMatch(/^Sunucuya ulaşılamıyor: /);
  });
});
