import { describe, expect, it, vi } from 'vitest';
import { EarlyAnswers } from './EarlyAnswers';
import type { ShellInvoke } from './shellInvoke';
import { ShellFolderStorage } from './ShellFolderStorage';

function storageWith(answer: (command: string, args: unknown, options: unknown) => unknown) {
  const invoke = vi.fn<ShellInvoke>(async (command, args, options) => answer(command, args, options));
  return { invoke, storage: new ShellFolderStorage(invoke) };
}

const rejecting = (reason: unknown) => () => {
  throw reason;
};

describe('ShellFolderStorage', () => {
  it('maps depo_bilgi and always allows changing the folder', async () => {
    const { invoke, storage } = storageWith(() => ({ klasor: '/home/a/Velinto', cihaz: 'ab12cd34ef', varsayilan: false }));
    expect(await storage.info()).toEqual({ folder: '/home/a/Velinto', device: 'ab12cd34ef', isDefault: false, canChange: true });
    expect(invoke).toHaveBeenCalledWith('depo_bilgi', {});
  });

  it('maps depo_listele entries and passes the folder and depth', async () => {
    const { invoke, storage } = storageWith(() => [
      { yol: 'sayfalar/p/d1.yjs', boyut: 12, degisim: 1718000000000 },
      { yol: 'sayfalar/p/d2.yjs', boyut: 0, degisim: 0 },
    ]);
    expect(await storage.list('sayfalar', true)).toEqual([
      { path: 'sayfalar/p/d1.yjs', size: 12, mtime: 1718000000000 },
      { path: 'sayfalar/p/d2.yjs', size: 0, mtime: 0 },
    ]);
    expect(invoke).toHaveBeenCalledWith('depo_listele', { dizin: 'sayfalar', derin: true });
    await storage.list('');
    expect(invoke).toHaveBeenLastCalledWith('depo_listele', { dizin: '', derin: false });
  });

  it.each([
    ['a byte buffer', Uint8Array.of(1, 2, 255).buffer],
    ['a typed array', Uint8Array.of(1, 2, 255)],
    ['an array of numbers', [1, 2, 255]],
  ])('reads raw bytes delivered as %s', async (_kind, answer) => {
    const { invoke, storage } = storageWith(() => answer);
    expect(await storage.read('agac/x1.yjs')).toEqual(Uint8Array.of(1, 2, 255));
    expect(invoke).toHaveBeenCalledWith('depo_oku', { yol: 'agac/x1.yjs' });
  });

  it('reads "yok" as a missing file and any other text as an error with exactly that text', async () => {
    expect(await storageWith(rejecting('yok')).storage.read('kavrak.json')).toBeNull();
    await expect(storageWith(rejecting('Dosya okunamadı: erişim engellendi (os error 13)')).storage.read('kavrak.json')).rejects.toThrowError(
      new Error('Dosya okunamadı: erişim engellendi (os error 13)'),
    );
  });

  it.each([
    ['read', (s: ShellFolderStorage) => s.read('agac/x.yjs'), 'Dosya okunamadı.'],
    ['write', (s: ShellFolderStorage) => s.write('agac/x.yjs', new Uint8Array()), 'Dosya yazılamadı.'],
    ['remove', (s: ShellFolderStorage) => s.remove('sayfalar/p'), 'Dosya silinemedi.'],
  ])('%s: a rejection without a text gets the fixed message', async (_op, run, message) => {
    for (const reason of [undefined, null, '', { code: 5 }]) {
      await expect(run(storageWith(rejecting(reason)).storage)).rejects.toThrowError(new Error(message));
    }
  });

  it('refuses a read answer that is not bytes', async () => {
    await expect(storageWith(() => ({ yol: 'x' })).storage.read('agac/x.yjs')).rejects.toThrowError(new Error('Dosya okunamadı.'));
  });

  it('writes the bytes as the raw body with the path in the yol header', async () => {
    const bytes = Uint8Array.of(7, 7, 7);
    const { invoke, storage } = storageWith(() => ({ yol: 'resimler/a.png', boyut: 3, degisim: 1718000000123 }));
    expect(await storage.write('resimler/a.png', bytes)).toEqual({ path: 'resimler/a.png', size: 3, mtime: 1718000000123 });
    expect(invoke).toHaveBeenCalledWith('depo_yaz', bytes, { headers: { yol: 'resimler/a.png' } });
  });

  it('removes through depo_sil and passes the shell text of a failure', async () => {
    const { invoke, storage } = storageWith(() => null);
    await storage.remove('gecmis/p9');
    expect(invoke).toHaveBeenCalledWith('depo_sil', { yol: 'gecmis/p9' });
    await expect(storageWith(rejecting('Silinemedi: meşgul (os error 16)')).storage.remove('gecmis/p9')).rejects.toThrowError(
      new Error('Silinemedi: meşgul (os error 16)'),
    );
  });

  it('info and list keep the shell text; a rejection that is no text goes through as it is', async () => {
    const shellText = 'Notlar klasörü açılamadı (/x): erişim engellendi (os error 13)';
    await expect(storageWith(rejecting(shellText)).storage.info()).rejects.toThrowError(new Error(shellText));
    await expect(storageWith(rejecting('Geçersiz yol: x')).storage.list('x')).rejects.toThrowError(new Error('Geçersiz yol: x'));
    const odd = { reason: 'bridge' };
    await expect(storageWith(rejecting(odd)).storage.list('agac')).rejects.toBe(odd);
  });

  it.each([
    'agac/../kavrak.json',
    'agac/.gizli',
    'agac/x.',
    'baska/x.yjs',
    'sayfalar/a/b/c.yjs',
    `agac/${'a'.repeat(121)}`,
  ])('refuses %s before any request', async (path) => {
    const { invoke, storage } = storageWith(() => null);
    const error = new Error(`Geçersiz yol: ${path}`);
    await expect(storage.read(path)).rejects.toThrowError(error);
    await expect(storage.write(path, new Uint8Array())).rejects.toThrowError(error);
    await expect(storage.remove(path)).rejects.toThrowError(error);
    expect(invoke).not.toHaveBeenCalled();
  });

  describe('answers made while the page loaded', () => {
    const INFO = { klasor: '/n', cihaz: 'early', varsayilan: true };
    const LISTING = [{ yol: 'agac/early.yjs', boyut: 3, degisim: 7 }];
    const settled = <T>(value: T) => Promise.resolve(value);

    function storageWithEarly() {
      const fromShell: Record<string, unknown> = { depo_bilgi: { klasor: '/n', cihaz: 'shell', varsayilan: true }, depo_oku: Uint8Array.of(9) };
      const invoke = vi.fn<ShellInvoke>(async (command) => fromShell[command] ?? []);
      const missing = Promise.reject('yok');
      missing.catch(() => undefined);
      const early = new EarlyAnswers({
        'depo_bilgi ': settled(INFO),
        'depo_listele agac': settled(LISTING),
        'depo_oku agac/early.yjs': settled(Uint8Array.of(1, 2).buffer),
        'depo_oku kavrak.json': missing,
      });
      return { invoke, storage: new ShellFolderStorage(invoke, early) };
    }

    it('stand for the first matching call only, then the shell is asked', async () => {
      const { invoke, storage } = storageWithEarly();
      expect((await storage.info()).device).toBe('early');
      expect(await storage.list('agac')).toEqual([{ path: 'agac/early.yjs', size: 3, mtime: 7 }]);
      expect(await storage.read('agac/early.yjs')).toEqual(Uint8Array.of(1, 2));
      expect(await storage.read('kavrak.json')).toBeNull();
      expect(invoke).not.toHaveBeenCalled();

      expect((await storage.info()).device).toBe('shell');
      expect(await storage.list('agac')).toEqual([]);
      expect(await storage.read('agac/early.yjs')).toEqual(Uint8Array.of(9));
      expect(invoke.mock.calls.map(([command]) => command)).toEqual(['depo_bilgi', 'depo_listele', 'depo_oku']);
    });

    it.each([
      ['a write', (storage: ShellFolderStorage) => storage.write('agac/own.yjs', Uint8Array.of(1))],
      ['a removal', (storage: ShellFolderStorage) => storage.remove('agac/own.yjs')],
    ])('are all forgotten after %s', async (_change, change) => {
      const { invoke, storage } = storageWithEarly();
      const fromShell: Record<string, unknown> = { depo_yaz: { boyut: 1, degisim: 1 }, depo_oku: Uint8Array.of(9) };
      invoke.mockImplementation(async (command) => fromShell[command] ?? []);
      await change(storage);
      expect(await storage.list('agac')).toEqual([]);
      expect(await storage.read('agac/early.yjs')).toEqual(Uint8Array.of(9));
    });

    it('never stand for a deep listing or another folder', async () => {
      const { invoke, storage } = storageWithEarly();
      expect(await storage.list('agac', true)).toEqual([]);
      expect(await storage.read('agac/other.yjs')).toEqual(Uint8Array.of(9));
      expect(invoke.mock.calls).toEqual([
        ['depo_listele', { dizin: 'agac', derin: true }],
        ['depo_oku', { yol: 'agac/other.yjs' }],
      ]);
    });
  });
});
