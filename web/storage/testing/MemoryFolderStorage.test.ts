import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MemoryFolderStorage } from './MemoryFolderStorage';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(Date.UTC(2024, 5, 10));
});

afterEach(() => {
  vi.useRealTimers();
});

describe('MemoryFolderStorage', () => {
  it('gives every change a new signature even within one millisecond, and write answers what list reports', async () => {
    const storage = new MemoryFolderStorage();
    const first = await storage.write('agac/d1.yjs', Uint8Array.of(1, 2));
    const second = await storage.write('agac/d1.yjs', Uint8Array.of(3, 4));
    expect(second.size).toBe(first.size);
    expect(second.mtime).not.toBe(first.mtime);
    expect(await storage.list('agac')).toEqual([second]);
    const outside = storage.put('agac/d1.yjs', Uint8Array.of(5, 6));
    expect(outside.mtime).toBeGreaterThan(second.mtime);
  });

  it('lists as deep as the shell does and removes whole folders', async () => {
    const storage = new MemoryFolderStorage();
    for (const path of ['kavrak.json', 'agac/d1.yjs', 'sayfalar/p1/d1.yjs', 'sayfalar/p1/d2.yjs', 'gecmis/p1/1718000000000-d1.yjs']) {
      await storage.write(path, Uint8Array.of(1));
    }
    storage.put('sayfalar/p1/alt/x.yjs', Uint8Array.of(1));
    const paths = async (dir: string, deep?: boolean) => (await storage.list(dir, deep)).map((entry) => entry.path).sort();
    expect(await paths('')).toEqual(['kavrak.json']);
    expect(await paths('', true)).toEqual(['agac/d1.yjs', 'gecmis/p1/1718000000000-d1.yjs', 'kavrak.json', 'sayfalar/p1/d1.yjs', 'sayfalar/p1/d2.yjs']);
    expect(await paths('sayfalar')).toEqual([]);
    expect(await paths('sayfalar', true)).toEqual(['sayfalar/p1/d1.yjs', 'sayfalar/p1/d2.yjs']);
    expect(await paths('sayfalar/p1', true)).toEqual(['sayfalar/p1/d1.yjs', 'sayfalar/p1/d2.yjs']);
    expect(await paths('resimler', true)).toEqual([]);
    await storage.remove('sayfalar/p1');
    await storage.remove('gecmis/p9');
    expect(storage.paths()).toEqual(['agac/d1.yjs', 'gecmis/p1/1718000000000-d1.yjs', 'kavrak.json']);
    expect(await storage.read('sayfalar/p1/d1.yjs')).toBeNull();
  });

  it('refuses paths outside the grammar and injected failures', async () => {
    const storage = new MemoryFolderStorage();
    await expect(storage.read('agac/../kavrak.json')).rejects.toThrow('Geçersiz yol: agac/../kavrak.json');
    storage.failures.write = 'Dosya yazılamadı.';
    await expect(storage.write('agac/d1.yjs', Uint8Array.of(1))).rejects.toThrow('Dosya yazılamadı.');
    expect(storage.files.size).toBe(0);
  });
});
