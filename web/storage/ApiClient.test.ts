import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { api } from './ApiClient';
import { ApiError } from './ApiError';
import { errorText } from './errorText';
import { getBackend, resetBackend, setBackendFactory } from './getBackend';
import { Keyring } from './Keyring';
import { LocalBackend } from './LocalBackend';
import type { ShellInvoke } from './shellInvoke';
import { MemoryFolderStorage } from './testing/MemoryFolderStorage';

const PNG = Uint8Array.of(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 9);
const global = globalThis as { __kavrakInvoke?: ShellInvoke };
let storage: MemoryFolderStorage;
let built: LocalBackend[];

beforeEach(() => {
  storage = new MemoryFolderStorage('d1');
  built = [];
  global.__kavrakInvoke = async () => {
    throw 'the shell is not reached in these tests';
  };
  // The service's own storage here is memory; the module still decides when it is built.
  setBackendFactory((_shellStorage, options) => {
    const backend = new LocalBackend(storage, { ...options, pollMs: 0, lockIterations: 1000 }, (records) => new Keyring(records));
    built.push(backend);
    return backend;
  });
});
afterEach(() => {
  resetBackend();
  delete global.__kavrakInvoke;
});

describe('ApiClient', () => {
  it('sends every request to the local router and answers its result', async () => {
    const handle = vi.spyOn(LocalBackend.prototype, 'handle');
    const tree = await api.get('/api/tree');
    const notebook = await api.post('/api/notebooks', { name: 'İkinci' });
    await api.patch(`/api/notebooks/${notebook.id}`, { name: 'İki' });
    // @ts-expect-error: deleting a notebook takes no body; one given still reaches the router as it is
    await api.del(`/api/notebooks/${notebook.id}`, { password: 'x' });
    await expect(api.post('/api/auth/logout')).resolves.toEqual({ ok: true });
    expect(handle.mock.calls).toEqual([
      ['GET', '/api/tree', undefined, undefined],
      ['POST', '/api/notebooks', { name: 'İkinci' }, undefined],
      ['PATCH', `/api/notebooks/${notebook.id}`, { name: 'İki' }, undefined],
      ['DELETE', `/api/notebooks/${notebook.id}`, { password: 'x' }, undefined],
      ['POST', '/api/auth/logout', {}, undefined],
    ]);
    expect(tree.notebooks).toHaveLength(1);
    expect(built).toHaveLength(1);
    handle.mockRestore();
  });

  it('passes failures through unchanged: data failures as ApiErrors, others as they are', async () => {
    // @ts-expect-error: a request without its body fails the type check, and at run time the router refuses it
    const refused = await api.post('/api/notebooks').catch((error: unknown) => error);
    expect(refused).toBeInstanceOf(ApiError);
    expect(refused).toMatchObject({ status: 400, code: 'gecersiz_istek' });
    await getBackend().ready;
    storage.failures.write = 'Disk dolu';
    await expect(api.post('/api/notebooks', { name: 'X' })).rejects.toEqual(new Error('Disk dolu'));
  });

  it('uploads an image under its own name, or "resim.png" when it has none, for the page given', async () => {
    const handle = vi.spyOn(LocalBackend.prototype, 'handle');
    const page = 'aaaaaaaa-0000-4000-8000-000000000001';
    const pasted = await api.uploadImage(new Blob([PNG], { type: 'image/png' }), page);
    await api.uploadImage(new File([PNG], 'ekran.png'));
    const [[method, path, body, form], [, plainPath, , named]] = handle.mock.calls as [string, string, unknown, FormData][];
    expect([method, path, body]).toEqual(['POST', `/api/files?pageId=${encodeURIComponent(page)}`, undefined]);
    expect((form.get('file') as File).name).toBe('resim.png');
    expect([plainPath, (named.get('file') as File).name]).toEqual(['/api/files', 'ekran.png']);
    expect(pasted.url).toBe(`/api/files/${pasted.id}`);
    expect(await api.fileBytes(pasted.id)).toEqual(PNG);
    expect(await api.fileBytes('aaaaaaaa-0000-4000-8000-000000000002')).toBeNull();
    handle.mockRestore();
  });
});

describe('typed routes', () => {
  // Checked by the type checker: each line below must be refused, else `tsc` fails on the unused directive.
  it('refuses routes that do not exist and bodies a route does not take', () => {
    const id = 'aaaaaaaa-0000-4000-8000-000000000001';
    const calls = [
      // @ts-expect-error: no such route
      () => api.post(`/api/sections/${id}/unlok`, { password: 'x' }),
      // @ts-expect-error: opening takes a password or a recovery key with a new password
      () => api.post(`/api/sections/${id}/unlock`, { recoveryKey: 'x' }),
      // @ts-expect-error: removing a lock needs the password
      () => api.del(`/api/sections/${id}/lock`),
      // @ts-expect-error: GET has no close route
      () => api.get('/api/locks/close'),
    ];
    expect(calls).toHaveLength(4);
  });

  it('answers the type of the route that serves the path', async () => {
    const section = (await api.get('/api/tree')).sections[0];
    const first: { recoveryKey: string } = await api.post(`/api/sections/${section.id}/lock`, { password: 'gizli-sifre' });
    const second: { ok: true } = await api.post(`/api/sections/${section.id}/lock`, { confirm: true });
    const purged: { ok: true } = await api.del(`/api/pages/${section.id}?permanent=1`).catch(() => ({ ok: true as const }));
    const trashed: string[] = (await api.del(`/api/pages/${section.id}`).catch(() => ({ ok: true as const, deleted: [] as string[] }))).deleted;
    expect(first.recoveryKey).toMatch(/^([0-9A-HJKMNP-TV-Z]{4}-){7}[0-9A-HJKMNP-TV-Z]{4}$/);
    expect([second, purged, trashed]).toEqual([{ ok: true }, { ok: true }, []]);
  });
});

describe('errorText', () => {
  it.each([
    [new ApiError(423, 'kilitli', 'Bu bölüm kilitli; önce kilidini aç.'), 'Bu bölüm kilitli; önce kilidini aç.'],
    [new Error('Disk dolu'), 'Beklenmeyen bir hata oldu.'],
    ['metin', 'Beklenmeyen bir hata oldu.'],
    [null, 'Beklenmeyen bir hata oldu.'],
  ])('%s → %s', (error, text) => {
    expect(errorText(error)).toBe(text);
  });
});
