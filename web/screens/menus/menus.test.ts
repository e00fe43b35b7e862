import { describe, expect, it } from 'vitest';
import { notebook, page, section } from '../../state/testing';
import type { MenuEntry } from '../menu/menuTypes';
import { FakeDriveService } from '../../state/FakeDriveService';
import { storeWith } from '../testing/testStore';
import { notebookMenu } from './notebookMenu';
import { deletePageMessage, pageMenu } from './pageMenu';
import { deleteSectionMessage, sectionMenu } from './sectionMenu';
import { settingsMenu } from './settingsMenu';

type Command = Extract<MenuEntry, { kind: 'command' }>;
const commands = (entries: MenuEntry[]) => entries.filter((e): e is Command => e.kind === 'command');
const entry = (entries: MenuEntry[], label: string) => commands(entries).find((e) => e.label === label)!;
const settle = () => new Promise((r) => setTimeout(r, 0));

describe('notebook menu', () => {
  it('does not offer deleting the only notebook', () => {
    const { store } = storeWith({ notebooks: [notebook('n1')] });
    expect(entry(notebookMenu(store), 'Bu defteri sil').disabled).toBe(true);
    const two = storeWith({ notebooks: [notebook('n1'), notebook('n2', 2)] }).store;
    expect(entry(notebookMenu(two), 'Bu defteri sil').disabled).toBe(false);
  });

  it('renaming to the same name sends nothing', async () => {
    const { store, api } = storeWith({ notebooks: [notebook('n1')] });
    entry(notebookMenu(store), 'Bu defterin adını değiştir').run();
    expect(store.getState().dialog).toMatchObject({ type: 'prompt', initial: 'n1', confirmText: 'Kaydet' });
    store.answerDialog('n1');
    await settle();
    expect(api.calls).toEqual([]);
  });
});

describe('section menu', () => {
  const tree = {
    notebooks: [notebook('n')],
    sections: [section('s1', 'n', 1), section('s2', 'n', 2), section('sub', 'n', 1, 's1')],
    pages: [page('p1', 's1'), page('p2', 'sub'), page('p3', 's2')],
  };

  it('refuses to delete a locked section with a toast and asks nothing', async () => {
    const { store, api } = storeWith({ ...tree, sections: [section('s1', 'n', 1, null, { lock: 'open' })] });
    entry(sectionMenu(store, store.getState().sections[0]), 'Bölümü sil').run();
    await settle();
    expect(store.getState().dialog).toBeNull();
    expect(store.getState().toasts.map((t) => [t.text, t.kind])).toEqual([
      ['Şifreli bölüm silinemez; önce bölüm menüsünden şifresini kaldır.', 'error'],
    ]);
    expect(api.calls).toEqual([]);
  });

  it('counts the pages of the section and its sub-sections in the confirmation', async () => {
    const { store } = storeWith(tree);
    entry(sectionMenu(store, store.getState().sections[0]), 'Bölümü sil').run();
    await settle();
    expect(store.getState().dialog).toMatchObject({
      type: 'confirm',
      title: 'Bölüm silinsin mi?',
      message: '"s1" bölümü ve içindeki 2 sayfa ve konu silinir. Sayfaları çöp kutusundan geri alabilirsin.',
      confirmText: 'Bölümü sil',
      danger: true,
    });
    expect(deleteSectionMessage('Boş', 0)).toBe('"Boş" bölümü silinecek.');
  });

  it('"Alt bölüm ekle…" asks a name and makes a sub-section; a sub-section and a closed section do not offer it', async () => {
    const { store, api } = storeWith({ ...tree, sections: [...tree.sections, section('shut', 'n', 3, null, { lock: 'closed' })] });
    const byId = (id: string) => store.getState().sections.find((x) => x.id === id)!;
    expect(commands(sectionMenu(store, byId('sub'))).map((c) => c.label)).not.toContain('Alt bölüm ekle…');
    expect(entry(sectionMenu(store, byId('shut')), 'Alt bölüm ekle…').disabled).toBe(true);
    entry(sectionMenu(store, byId('s2')), 'Alt bölüm ekle…').run();
    expect(store.getState().dialog).toMatchObject({ type: 'prompt', title: 'Yeni bölüm', label: 'Bölümün adı', confirmText: 'Oluştur' });
    store.answerDialog('Ek');
    await settle();
    expect(api.calls).toContainEqual({ method: 'POST', path: '/api/sections', body: { parentId: 's2', name: 'Ek' } });
  });

  it('renaming a section to its current name sends nothing', async () => {
    const { store, api } = storeWith(tree);
    entry(sectionMenu(store, store.getState().sections[0]), 'Adını değiştir').run();
    store.answerDialog('s1');
    await settle();
    expect(api.calls).toEqual([]);
  });

  it('disables moving past the ends and shows lock entries only when locks are offered', () => {
    const { store } = storeWith(tree);
    const first = sectionMenu(store, store.getState().sections[0]);
    expect([entry(first, 'Yukarı al').disabled, entry(first, 'Aşağı al').disabled]).toEqual([true, false]);
    expect(commands(first).map((c) => c.label)).not.toContain('Şifre koy…');
    store.set({ features: { ...store.getState().features, locks: true } });
    expect(commands(sectionMenu(store, store.getState().sections[0])).map((c) => c.label)).toContain('Şifre koy…');
  });

  it.each([
    [undefined, ['Şifre koy…'], 'Şifre koy…', 'lockSet'],
    ['closed', ['Kilidi aç', 'Şifremi unuttum…', 'Şifreyi kaldır…'], 'Şifremi unuttum…', 'lockRecover'],
    ['closed', ['Kilidi aç', 'Şifremi unuttum…', 'Şifreyi kaldır…'], 'Şifreyi kaldır…', 'lockRemove'],
    ['open', ['Şimdi kilitle', 'Şifreyi değiştir…', 'Şifreyi kaldır…'], 'Şifreyi değiştir…', 'lockChange'],
  ] as const)('a section whose lock is %s offers %j, and %s opens its dialog', (lock, labels, choice, dialogType) => {
    const { store } = storeWith({ ...tree, sections: [section('s1', 'n', 1, null, lock ? { lock } : {}), section('s2', 'n', 2)] });
    store.set({ features: { locks: true } });
    const menu = sectionMenu(store, store.getState().sections[0]);
    const names = commands(menu).map((c) => c.label);
    expect(names.slice(names.indexOf('Aşağı al') + 1, names.indexOf('Bölümü sil'))).toEqual(labels);
    expect(entry(menu, 'Yeni konu').disabled).toBe(lock === 'closed');
    entry(menu, choice).run();
    expect(store.getState().dialog).toEqual({ type: dialogType, sectionId: 's1' });
  });

  it('"Kilidi aç" shows the closed section and "Şimdi kilitle" closes it', async () => {
    const { store, api } = storeWith({ ...tree, sections: [section('s1', 'n', 1, null, { lock: 'closed' }), section('s2', 'n', 2, null, { lock: 'open' })] });
    store.set({ features: { locks: true }, sectionId: 's2' });
    entry(sectionMenu(store, store.getState().sections[0]), 'Kilidi aç').run();
    expect(store.getState().sectionId).toBe('s1');
    entry(sectionMenu(store, store.getState().sections[1]), 'Şimdi kilitle').run();
    await settle();
    expect(api.calls.filter((c) => c.method === 'POST')).toEqual([{ method: 'POST', path: '/api/sections/s2/close', body: undefined }]);
  });
});

describe('page menu', () => {
  it('names topics and pages differently and words the deletion', async () => {
    const { store } = storeWith({
      notebooks: [notebook('n')],
      sections: [section('s', 'n')],
      pages: [page('t', 's', 1), page('c', 's', 1, 't'), page('g', 's', 1, 'c'), page('t2', 's', 2)],
    });
    const byId = (id: string) => store.getState().pages.find((p) => p.id === id)!;
    expect(commands(pageMenu(store, byId('t'))).map((c) => c.label)).toEqual([
      'Sayfa ekle',
      'Başka bölüme taşı…',
      'Yukarı al',
      'Aşağı al',
      'Konu geçmişi',
      'Konuyu sil',
    ]);
    expect(commands(pageMenu(store, byId('c'))).map((c) => c.label)).toEqual([
      'Ayrı konu yap',
      'Başka bölüme taşı…',
      'Sola al',
      'Sağa al',
      'Sayfa geçmişi',
      'Sayfayı sil',
    ]);
    entry(pageMenu(store, byId('c')), 'Sayfayı sil').run();
    await settle();
    expect(store.getState().dialog).toMatchObject({
      title: 'Sayfa silinsin mi?',
      message: '"c" ve altındaki sayfalar çöp kutusuna taşınır. Çöp kutusundan geri alabilirsin.',
      confirmText: 'Sayfayı sil',
    });
    expect(deletePageMessage('t', false, true)).toBe('"t" ve sayfaları çöp kutusuna taşınır. Çöp kutusundan geri alabilirsin.');
    expect(deletePageMessage('t2', false, false)).toBe('"t2" çöp kutusuna taşınır. Çöp kutusundan geri alabilirsin.');
  });
});

describe('settings menu', () => {
  it('leaves out dialogs the program does not have yet', () => {
    const { store } = storeWith({});
    const labels = (available: (t: string) => boolean) => commands(settingsMenu(store, available)).map((c) => c.label);
    expect(labels((t) => ['trash', 'folder', 'about'].includes(t))).toEqual([
      'Paragraf numaraları',
      'Çöp kutusu',
      'Notların klasörü…',
      'Hakkında…',
    ]);
    expect(labels(() => true)).toContain('Yedek indir…');
  });

  it.each([
    ['without a sync service', false, true, ['Notların klasörü…', 'Hakkında…']],
    ['with a sync service, even while it is off', true, true, ['Notların klasörü…', 'Drive ile eşitle…', 'Hakkında…']],
    ['but not from a build without any drive provider', true, false, ['Notların klasörü…', 'Hakkında…']],
  ])('offers the sync dialog only %s', (_name, withService, withProvider, tail) => {
    const { store } = storeWith({});
    if (withService) store.attachDrive(new FakeDriveService(withProvider ? { state: 'off' } : { state: 'off', providers: [] }));
    const opens = withService && withProvider;
    const entries = commands(settingsMenu(store, () => true));
    expect(entries.slice(-tail.length).map((c) => c.label)).toEqual(tail);
    entries.find((c) => c.label === 'Drive ile eşitle…')?.run();
    expect(store.getState().dialog).toEqual(opens ? { type: 'drive' } : null);
  });
});
