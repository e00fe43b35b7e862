import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FolderStorage } from './FolderStorage';
import {
  getBackend,
  getRawStorage,
  localRequest,
  onLocalChange,
  resetBackend,
  setBackendFactory,
  type LocalService,
  type LocalServiceOptions,
} from './getBackend';
import type { LocalBackend } from './LocalBackend';
import { ShellFolderStorage } from './ShellFolderStorage';
import type { ShellInvoke } from './shellInvoke';

interface Built {
  storage: FolderStorage;
  options: LocalServiceOptions;
  service: LocalService & { stop: ReturnType<typeof vi.fn>; handle: ReturnType<typeof vi.fn> };
}

const global = globalThis as { __kavrakInvoke?: ShellInvoke };
let built: Built[];
let invoke: ReturnType<typeof vi.fn<ShellInvoke>>;

beforeEach(() => {
  built = [];
  invoke = vi.fn<ShellInvoke>(async (command) => {
    if (command === 'depo_yaz') return { yol: 'agac/d1.yjs', boyut: 1, degisim: 5 };
    if (command === 'depo_sil') return null;
    throw 'Dosya yazılamadı: disk dolu (os error 28)';
  });
  global.__kavrakInvoke = invoke;
  setBackendFactory((storage, options) => {
    const service = { stop: vi.fn(), handle: vi.fn(async (...args: unknown[]) => ({ args })) };
    built.push({ storage, options, service });
    // The module only ever stops the service and hands it requests.
    return service as unknown as LocalBackend;
  });
});

afterEach(() => {
  resetBackend();
  onLocalChange(null);
  delete global.__kavrakInvoke;
});

describe('module functions', () => {
  it('builds one service over the change-notifying shell storage, named Velinto', () => {
    const first = getBackend();
    expect(getBackend()).toBe(first);
    expect(built).toHaveLength(1);
    expect(built[0].options).toEqual({ appName: 'Velinto' });
    expect(getRawStorage()).toBeInstanceOf(ShellFolderStorage);
    expect(built[0].storage).not.toBe(getRawStorage());
  });

  it('notifies once after a successful write or removal through the service storage, never through the raw one', async () => {
    const changed = vi.fn();
    onLocalChange(changed);
    getBackend();
    const { storage } = built[0];
    await storage.write('agac/d1.yjs', Uint8Array.of(1));
    expect(changed).toHaveBeenCalledTimes(1);
    await storage.remove('sayfalar/p1');
    expect(changed).toHaveBeenCalledTimes(2);
    await getRawStorage().write('agac/d1.yjs', Uint8Array.of(1));
    await getRawStorage().remove('sayfalar/p1');
    expect(changed).toHaveBeenCalledTimes(2);
  });

  it('does not notify for a failed write, a refused path or reads, and a later callback replaces the first', async () => {
    const first = vi.fn();
    const second = vi.fn();
    onLocalChange(first);
    getBackend();
    const { storage } = built[0];
    invoke.mockRejectedValueOnce('Dosya yazılamadı: disk dolu (os error 28)');
    await expect(storage.write('agac/d1.yjs', Uint8Array.of(1))).rejects.toThrow('disk dolu');
    await expect(storage.remove('kavrak')).rejects.toThrow('Geçersiz yol: kavrak');
    await expect(storage.list('agac')).rejects.toThrow();
    onLocalChange(second);
    await storage.write('agac/d1.yjs', Uint8Array.of(1));
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);
  });

  it('resetBackend stops the service and the next call builds a new one', () => {
    const first = getBackend();
    resetBackend();
    expect(built[0].service.stop).toHaveBeenCalledTimes(1);
    expect(getBackend()).not.toBe(first);
    expect(built).toHaveLength(2);
  });

  it('localRequest hands the request to the router and answers its result', async () => {
    const form = new FormData();
    expect(await localRequest('POST', '/api/files?pageId=x', { a: 1 }, form)).toEqual({ args: ['POST', '/api/files?pageId=x', { a: 1 }, form] });
    expect(built).toHaveLength(1);
  });

  it('fails as a rejected request outside the shell', async () => {
    delete global.__kavrakInvoke;
    expect(() => getBackend()).toThrow('Kabuk bağlantısı yok.');
    await expect(localRequest('GET', '/api/tree')).rejects.toThrow('Kabuk bağlantısı yok.');
  });
});
