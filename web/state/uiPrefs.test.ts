import { describe, expect, it } from 'vitest';
import { defaultUiPrefs } from './types';
import { readUiPrefs, writeUiPrefs } from './uiPrefs';

class MemoryStorage {
  values = new Map<string, string>();
  getItem(key: string) {
    return this.values.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.values.set(key, value);
  }
}

describe('interface preferences', () => {
  it('round-trip per user and keep only the preference fields', () => {
    const storage = new MemoryStorage() as unknown as Storage;
    const prefs = { ...defaultUiPrefs(), notebookId: 'n', recent: ['a', 'b'], collapsed: { s: true }, lineNumbers: false };
    writeUiPrefs(storage, 'yerel-abc', { ...prefs, extra: 1 } as typeof prefs);
    expect(JSON.parse((storage as unknown as MemoryStorage).values.get('kv.ui.yerel-abc')!)).toEqual(prefs);
    expect(readUiPrefs(storage, 'yerel-abc')).toEqual(prefs);
    expect(readUiPrefs(storage, 'someone-else')).toEqual(defaultUiPrefs());
  });

  it.each(['not json', '[1]', '"x"', 'null'])('unreadable %s gives the defaults', (stored) => {
    const storage = new MemoryStorage();
    storage.setItem('kv.ui.u', stored);
    expect(readUiPrefs(storage as unknown as Storage, 'u')).toEqual(defaultUiPrefs());
  });

  it('drops mistyped fields one by one', () => {
    const storage = new MemoryStorage();
    storage.setItem('kv.ui.u', JSON.stringify({ sidebarOpen: 'no', recent: ['a', 3], lastPage: { s: 'p', t: 4 }, sectionId: 5 }));
    expect(readUiPrefs(storage as unknown as Storage, 'u')).toEqual({ ...defaultUiPrefs(), recent: ['a'], lastPage: { s: 'p' } });
  });

  it('ignores storage that refuses writes', () => {
    const storage = { setItem: () => { throw new Error('full'); } } as unknown as Storage;
    expect(() => writeUiPrefs(storage, 'u', defaultUiPrefs())).not.toThrow();
  });
});
