import { createHash } from 'node:crypto';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { FakeGoogleDrive } from '../../../tests/fakes/FakeGoogleDrive';
import { FakeShell } from '../../../tests/fakes/FakeShell';
import { REMOTE_FILE_LIMIT, type ProviderAuth, type SignInFlow } from '../CloudProvider';
import { OversizeError } from '../SyncError';
import { fakeGoogleSettings } from '../testing/fakeGoogleSettings';
import { syncFailure } from '../testing/syncFailure';
import { fetchRequest } from './fetchRequest';
import { GoogleDriveProvider } from './GoogleDriveProvider';
import { MULTIPART_LIMIT } from './GoogleDriveFolder';
import { ShellSignInFlow } from './ShellSignInFlow';

let drive: FakeGoogleDrive;
let provider: GoogleDriveProvider;

/** A provider built for the fake, with direct requests given `timeoutMs` each. */
function providerFor(timeoutMs: number): GoogleDriveProvider {
  return new GoogleDriveProvider(fakeGoogleSettings(drive.origin), fetchRequest(timeoutMs), () => drive.oauth.now());
}

beforeEach(async () => {
  drive = await new FakeGoogleDrive().start();
  provider = providerFor(5000);
});

afterEach(async () => {
  await drive.close();
});

/** An authorisation holding a grant the fake knows, as after an earlier sign-in. */
function connected(): ProviderAuth {
  return provider.newAuth(drive.oauth.grant());
}

function bytes(length: number, seed = 1): Uint8Array {
  const out = new Uint8Array(length);
  for (let i = 0; i < length; i++) out[i] = (i * 31 + seed) & 0xff;
  return out;
}


describe('Google Drive sign-in', () => {
  it('signs in through the loopback flow, then finds no folder and creates it', async () => {
    const shell = new FakeShell();
    const auth = provider.newAuth();
    const refreshToken = await auth.authorize(new ShellSignInFlow(shell.invoke));
    expect(refreshToken).toMatch(/^rt-/);
    const consent = new URL(shell.opened[0]);
    expect([...consent.searchParams.keys()]).toEqual([
      'client_id', 'redirect_uri', 'response_type', 'scope', 'code_challenge', 'code_challenge_method', 'state', 'access_type', 'prompt',
    ]);
    expect(consent.searchParams.get('redirect_uri')).toBe('http://127.0.0.1:49152');
    expect(consent.searchParams.get('scope')).toBe('https://www.googleapis.com/auth/drive.file');
    expect([consent.searchParams.get('access_type'), consent.searchParams.get('prompt')]).toEqual(['offline', 'consent']);
    // No port preference; the state goes to the listener.
    expect(shell.calls.find((call) => call.command === 'oauth_baslat')?.args).toEqual({ durum: consent.searchParams.get('state') });
    const tokenForm = new URLSearchParams(drive.seen('/token')[0].body.toString());
    expect(tokenForm.get('client_secret')).toBe(FakeGoogleDrive.CLIENT_SECRET);

    const opened = await provider.open(auth, 'Velinto');
    expect(opened.account).toBe('deneme@example.com');
    const folder = drive.files.get(opened.folderId);
    expect(folder).toMatchObject({ name: 'Velinto', mimeType: 'application/vnd.google-apps.folder', appProperties: { kavrak: 'klasor' } });
    expect(drive.oauth.refreshCount).toBe(0);
  });

  it('uses the older of two tagged folders, found by property whatever their names', async () => {
    const older = drive.add({ name: 'Eski ad', mimeType: 'application/vnd.google-apps.folder', appProperties: { kavrak: 'klasor' } });
    drive.add({ name: 'Velinto', mimeType: 'application/vnd.google-apps.folder', appProperties: { kavrak: 'klasor' } });
    drive.add({ name: 'Velinto', mimeType: 'application/vnd.google-apps.folder', appProperties: { kavrak: 'klasor' }, trashed: true, created: 0 });
    expect((await provider.open(connected(), 'Velinto')).folderId).toBe(older.id);
  });

  it('fails the opening when the new folder comes back without an id', async () => {
    drive.inject({ path: '/drive/v3/files', status: 200, body: '{"files":[]}' });
    drive.inject({ path: '/drive/v3/files', status: 200, body: '{}' });
    expect(await syncFailure(provider.open(connected(), 'Velinto'))).toEqual(['retry', 'Google Drive isteği tamamlanamadı (200).']);
  });

  it.each([
    ['displayName', { displayName: 'Deneme Kişi' }, 'Deneme Kişi'],
    ['nothing', {}, 'Google hesabı'],
  ])('names the account by %s when there is no e-mail', async (_name, user, account) => {
    drive.user = user;
    expect((await provider.open(connected(), 'Velinto')).account).toBe(account);
  });

  it.each([
    ['the user refuses', () => (drive.oauth.denyWith = 'access_denied'), ['fatal', "Google'da izin verilmedi."]],
    ['another error', () => (drive.oauth.denyWith = 'invalid_scope'), ['fatal', 'Google izin vermedi (invalid_scope).']],
    [
      'the user unticks the Drive permission',
      () => (drive.oauth.grantScope = 'openid email'),
      ['fatal', 'Drive izni verilmedi. Yeniden bağlanırken Drive kutusunu işaretli bırak.'],
    ],
    ['no refresh token', () => (drive.oauth.giveRefreshToken = false), ['fatal', 'Google kalıcı bağlantı anahtarı vermedi; yeniden dene.']],
    [
      'the token endpoint refuses',
      () => drive.inject({ path: '/token', status: 400, body: '{"error":"invalid_grant"}' }),
      ['fatal', 'Google bağlantıyı tamamlamadı (invalid_grant).'],
    ],
    ['the token endpoint fails without JSON', () => drive.inject({ path: '/token', status: 502, body: '<html>' }), ['fatal', 'Google bağlantıyı tamamlamadı (502).']],
  ])('fails when %s', async (_name, arrange, expected) => {
    arrange();
    const auth = provider.newAuth();
    expect(await syncFailure(auth.authorize(new ShellSignInFlow(new FakeShell().invoke)))).toEqual(expected);
    await expect(auth.token()).rejects.toMatchObject({ kind: 'auth', message: 'Drive bağlantısı yok.' });
  });

  it.each([
    ['a different state', { state: 'other', code: 'c' }, "Google'dan gelen yanıt doğrulanamadı."],
    ['no code', { state: '' }, "Google'dan izin kodu gelmedi."],
  ])('refuses an answer with %s', async (_name, answer, message) => {
    const flow: SignInFlow = {
      begin: async () => 'http://127.0.0.1:1',
      open: async (url) => {
        if (!answer.state) answer.state = new URL(url).searchParams.get('state') ?? '';
      },
      wait: async () => new URLSearchParams(answer),
      cancel: async () => undefined,
    };
    expect(await syncFailure(provider.newAuth().authorize(flow))).toEqual(['fatal', message]);
    expect(drive.seen('/token')).toHaveLength(0);
  });

  it('fails to retry when the token endpoint cannot be reached', async () => {
    await drive.close();
    expect(await syncFailure(connected().token())).toEqual(['retry', "Google'a ulaşılamıyor. İnternet bağlantını denetle."]);
  });

  it.each([
    [400, ['auth', 'Google bağlantısının süresi doldu ya da izin geri alındı.']],
    [401, ['auth', 'Google bağlantısının süresi doldu ya da izin geri alındı.']],
    [503, ['retry', "Google'a ulaşılamıyor (503)."]],
  ])('maps a refresh answered %i', async (status, expected) => {
    drive.inject({ path: '/token', status });
    expect(await syncFailure(connected().token())).toEqual(expected);
  });
});

describe('Google Drive folder', () => {
  let folderId: string;
  let auth: ProviderAuth;

  beforeEach(async () => {
    auth = connected();
    folderId = (await provider.open(auth, 'Velinto')).folderId;
  });

  it('lists every page of the folder, oldest first, and only its live files', async () => {
    for (let i = 0; i < 1203; i++) drive.add({ name: `resimler/${i}.png`, parents: [folderId], content: bytes(i % 7) });
    drive.add({ name: 'silinmiş', parents: [folderId], trashed: true, content: bytes(1) });
    drive.add({ name: 'başka', parents: ['elsewhere'], content: bytes(1) });
    const entries = await provider.remote(auth, folderId).list();
    expect(entries).toHaveLength(1203);
    expect(entries[0]).toEqual({ id: expect.any(String), name: 'resimler/0.png', size: 0, tag: createHash('md5').update(bytes(0)).digest('hex') });
    expect(entries[1205 - 3]).toMatchObject({ name: 'resimler/1202.png', size: 1202 % 7 });
    const lists = drive.seen('/drive/v3/files').filter((request) => request.method === 'GET' && request.query.get('q')?.includes('in parents'));
    expect(lists.map((request) => request.query.get('pageToken'))).toEqual([null, '1000']);
    expect(lists[0].query.get('q')).toBe(`'${folderId}' in parents and trashed = false`);
    expect(lists[0].query.get('fields')).toBe('nextPageToken,files(id,name,size,md5Checksum)');
  });

  it.each([
    ['a 2 MiB page file', 2 * 1024 * 1024, 'multipart'],
    ['exactly 4 MiB', MULTIPART_LIMIT, 'multipart'],
    ['a 5 MiB image', 5 * 1024 * 1024, 'resumable'],
  ])('uploads %s as %s, and it downloads intact', async (_name, size, uploadType) => {
    const content = bytes(size, 7);
    const remote = provider.remote(auth, folderId);
    const entry = await remote.upload('sayfalar/a/b.yjs', content);
    const uploads = drive.seen('/upload/drive/v3/files').filter((request) => request.method === 'POST');
    expect(uploads.map((request) => request.query.get('uploadType'))).toEqual([uploadType]);
    expect(entry).toEqual({
      id: expect.any(String),
      name: 'sayfalar/a/b.yjs',
      size,
      tag: createHash('md5').update(content).digest('hex'),
    });
    expect(drive.files.get(entry.id)?.parents).toEqual([folderId]);
    expect(Buffer.from(await remote.download(entry)).equals(Buffer.from(content))).toBe(true);
  });

  it('replaces the content of an existing file in place', async () => {
    const remote = provider.remote(auth, folderId);
    const first = await remote.upload('agac/A.yjs', bytes(10, 1));
    const second = await remote.upload('agac/A.yjs', bytes(12, 2), first);
    expect(second.id).toBe(first.id);
    expect(second.tag).not.toBe(first.tag);
    expect(drive.contents(folderId).size).toBe(1);
    expect(Array.from(await remote.download(second))).toEqual(Array.from(bytes(12, 2)));
  });

  it('moves a removed file to the trash', async () => {
    const remote = provider.remote(auth, folderId);
    const entry = await remote.upload('BENIOKU.txt', bytes(3));
    await remote.remove(entry);
    expect(drive.files.get(entry.id)?.trashed).toBe(true);
    expect(await remote.list()).toEqual([]);
  });

  it('erases a file for good, past the trash, and counts one already gone as erased', async () => {
    const remote = provider.remote(auth, folderId);
    const entry = await remote.upload('resimler/x.png', bytes(3));
    await remote.erase(entry);
    expect(drive.files.has(entry.id)).toBe(false);
    expect(drive.seen('/drive/v3/files/').map((request) => request.method)).toEqual(['DELETE']);
    await expect(remote.erase(entry)).resolves.toBeUndefined();
  });

  it('replaces a file by a new one and erases the old, so no revision keeps the old content', async () => {
    const remote = provider.remote(auth, folderId);
    const old = await remote.upload('gecmis/a/1700000000000-A.yjs', bytes(10, 1));
    const fresh = await remote.replace(old.name, bytes(12, 2), old);
    expect(fresh.id).not.toBe(old.id);
    expect(drive.files.has(old.id)).toBe(false);
    expect([...drive.contents(folderId).values()].map((file) => file.id)).toEqual([fresh.id]);
    expect(Array.from(await remote.download(fresh))).toEqual(Array.from(bytes(12, 2)));
  });

  it('refuses to download a file listed above 64 MiB, and bounds the read of any download', async () => {
    const limits: (number | undefined)[] = [];
    const watching = new GoogleDriveProvider(fakeGoogleSettings(drive.origin), async (request) => {
      limits.push(request.limit);
      return fetchRequest(5000)(request);
    });
    const remote = watching.remote(watching.newAuth(drive.oauth.grant()), folderId);
    const entry = await provider.remote(auth, folderId).upload('resimler/x.png', bytes(3));
    await expect(remote.download({ ...entry, size: REMOTE_FILE_LIMIT + 1 })).rejects.toBeInstanceOf(OversizeError);
    expect(limits).toEqual([]);
    expect(Array.from(await remote.download(entry))).toEqual(Array.from(bytes(3)));
    expect(limits.at(-1)).toBe(REMOTE_FILE_LIMIT);
  });

  it('repeats a 401 once with a forced refresh', async () => {
    const remote = provider.remote(auth, folderId);
    const before = drive.oauth.refreshCount;
    drive.oauth.expireAccessTokens();
    expect(await remote.list()).toEqual([]);
    expect(drive.oauth.refreshCount - before).toBe(1);
    drive.inject({ path: '/drive/v3/files', status: 401 });
    expect(await remote.list()).toEqual([]);
    expect(drive.oauth.refreshCount - before).toBe(2);
  });

  it('gives up with the auth kind on a second 401', async () => {
    drive.inject({ path: '/drive/v3/files', status: 401, times: 2 });
    expect(await syncFailure(provider.remote(auth, folderId).list())).toEqual([
      'auth',
      'Google bağlantısının süresi doldu ya da izin geri alındı.',
    ]);
  });

  it('asks for one refresh when two calls find the token expired together', async () => {
    const remote = provider.remote(auth, folderId);
    const refreshesBefore = drive.oauth.refreshCount;
    drive.oauth.advance(3600_000);
    await Promise.all([remote.list(), remote.upload('BENIOKU.txt', bytes(2))]);
    expect(drive.oauth.refreshCount - refreshesBefore).toBe(1);
  });

  it('stops with the auth kind when the grant was revoked', async () => {
    drive.oauth.revoke();
    expect(await syncFailure(provider.remote(auth, folderId).list())).toEqual([
      'auth',
      'Google bağlantısının süresi doldu ya da izin geri alındı.',
    ]);
  });

  it.each([
    ['a full drive', () => (drive.quota = 10), ['fatal', 'Google Drive alanın dolu.']],
    ['a 429', () => drive.inject({ path: '/upload', status: 429 }), ['retry', 'Google Drive isteği tamamlanamadı (429).']],
    ['a 500', () => drive.inject({ path: '/upload', status: 500 }), ['retry', 'Google Drive isteği tamamlanamadı (500).']],
    ['a 403 without quota reason', () => drive.inject({ path: '/upload', status: 403, body: '{"error":{"errors":[{"reason":"forbidden"}]}}' }), ['retry', 'Google Drive isteği tamamlanamadı (403).']],
    [
      'a resumable start without an address',
      () => drive.inject({ path: '/upload', status: 200, body: '{}' }),
      ['retry', 'Google Drive yükleme adresi vermedi.'],
    ],
  ])('maps %s', async (_name, arrange, expected) => {
    arrange();
    expect(await syncFailure(provider.remote(auth, folderId).upload('resimler/x.png', bytes(MULTIPART_LIMIT + 1)))).toEqual(expected);
  });

  it('fails to retry when the drive does not answer in time', async () => {
    const slow = providerFor(150);
    const remote = slow.remote(slow.newAuth(drive.oauth.grant()), folderId);
    drive.inject({ path: '/drive/v3/files', status: 'hang' });
    expect(await syncFailure(remote.list())).toEqual(['retry', "Google Drive'a ulaşılamıyor. İnternet bağlantını denetle."]);
  });

  it('fails to retry when the drive cannot be reached', async () => {
    const remote = provider.remote(auth, folderId);
    await auth.token();
    await drive.close();
    expect(await syncFailure(remote.list())).toEqual(['retry', "Google Drive'a ulaşılamıyor. İnternet bağlantını denetle."]);
  });
});
