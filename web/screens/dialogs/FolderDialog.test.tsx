// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FolderProposal } from '../../state/shellCommands';
import { api } from '../../storage/ApiClient';
import { folderCounts } from './FolderDialog';
import type { FakeApi } from './testing/FakeApi';
import { answer, byText, click, dialogText, settle, showDialogs, testStore, unmountDialogs } from './testing/dialogTest';

vi.mock('../../storage/ApiClient', async () => {
  const { FakeApi } = await import('./testing/FakeApi');
  return { api: new FakeApi() };
});
const fake = api as unknown as FakeApi;

const shell = vi.hoisted(() => ({
  pickFolder: vi.fn<() => Promise<FolderProposal | null>>(),
  openFolder: vi.fn<() => Promise<void>>(),
  switchFolder: vi.fn<(folder: string) => Promise<void>>(),
}));
vi.mock('./folderCommands', () => ({ shellFolderCommands: () => shell }));

const INFO = { folder: '/home/ada/Belgeler/Velinto', device: 'd1', isDefault: true, canChange: true, pages: 12, images: 3, imageBytes: 1572864 };

async function openFolderDialog(info: unknown = INFO) {
  fake.on('GET', '/api/local', info);
  const store = testStore(fake);
  store.openDialog({ type: 'folder' });
  await showDialogs(store);
  return store;
}

const footer = () => [...document.querySelectorAll('.dialog-foot button')].map((b) => b.textContent);
const alertLine = () => document.querySelector('[role="alert"]')?.textContent ?? null;
const statusLine = () => document.querySelector('[role="status"]')?.textContent ?? null;

describe('folder counts', () => {
  it.each([
    [{ pages: 0, images: 0, imageBytes: 0 }, '0 sayfa, 0 resim (0 MB).'],
    [{ pages: 12, images: 3, imageBytes: 1572864 }, '12 sayfa, 3 resim (1,5 MB).'],
    [{ pages: 1, images: 1, imageBytes: 1234567 }, '1 sayfa, 1 resim (1,2 MB).'],
    [{ pages: 2500, images: 40, imageBytes: 1073741824 }, '2500 sayfa, 40 resim (1.024 MB).'],
  ])('%o reads %s', (info, text) => {
    expect(folderCounts(info)).toBe(text);
  });
});

describe('FolderDialog', () => {
  beforeEach(() => {
    fake.reset();
    shell.pickFolder.mockReset();
    shell.openFolder.mockReset().mockResolvedValue(undefined);
    shell.switchFolder.mockReset().mockResolvedValue(undefined);
  });
  afterEach(() => unmountDialogs());

  it('shows where the notes are and what they hold, with the folder commands when the folder can change', async () => {
    await openFolderDialog();
    expect(dialogText()).toContain('Notların, resimlerin ve sayfa geçmişin bu cihazda şu klasörde durur:');
    expect(document.querySelector('.folder-path')!.textContent).toBe('/home/ada/Belgeler/Velinto');
    expect(dialogText()).toContain('12 sayfa, 3 resim (1,5 MB).');
    expect(dialogText()).toContain('Aynı klasörü başka bir bilgisayarda da seçersen iki bilgisayar aynı notları görür.');
    expect(footer()).toEqual(['Klasörü aç', 'Başka klasör seç…', 'Kapat']);
  });

  it.each([
    ['while loading', () => new Promise(() => undefined), 'Yükleniyor…'],
    ['when the folder is fixed', { ...INFO, canChange: false }, '/home/ada/Belgeler/Velinto'],
  ])('offers only "Kapat" %s', async (_name, info, path) => {
    await openFolderDialog(info);
    expect(document.querySelector('.folder-path')!.textContent).toBe(path);
    expect(footer()).toEqual(['Kapat']);
  });

  it('shows a failed listing in its alert line', async () => {
    fake.fail('GET', '/api/local', 'Klasör okunamadı.');
    const store = testStore(fake);
    store.openDialog({ type: 'folder' });
    await showDialogs(store);
    expect(alertLine()).toBe('Klasör okunamadı.');
    expect(document.querySelector('.folder-path')).toBeNull();
  });

  it("opens the folder, and shows the shell's failure text in the dialog", async () => {
    await openFolderDialog();
    await click(byText('Klasörü aç'));
    expect(shell.openFolder).toHaveBeenCalledTimes(1);
    expect(alertLine()).toBeNull();
    shell.openFolder.mockRejectedValueOnce(new Error('Klasör açılamadı.'));
    await click(byText('Klasörü aç'));
    await settle();
    expect(alertLine()).toBe('Klasör açılamadı.');
  });

  it('does nothing when picking is cancelled, and tells when the folder is the same one', async () => {
    const store = await openFolderDialog();
    shell.pickFolder.mockResolvedValueOnce(null);
    await click(byText('Başka klasör seç…'));
    await settle();
    expect(store.getState().dialog).toEqual({ type: 'folder' });
    expect(statusLine()).toBeNull();

    shell.pickFolder.mockResolvedValueOnce({ klasor: INFO.folder, notVar: true, ayni: true });
    await click(byText('Başka klasör seç…'));
    await settle();
    expect(statusLine()).toBe('Notların zaten bu klasörde.');
    expect(store.getState().dialog).toEqual({ type: 'folder' });
    expect(shell.switchFolder).not.toHaveBeenCalled();
  });

  it.each([
    [
      'holding notes',
      true,
      '"/mnt/ortak/Notlar" klasöründe notlar var; uygulama onları açacak. Şimdiki notların silinmez, eski klasörde kalır, ama burada görünmez. İkisini birleştirmek için önce "Yedek indir", klasörü değiştirdikten sonra "Yedekten geri yükle" kullanılabilir.',
    ],
    [
      'without notes',
      false,
      'Notların "/mnt/ortak/Notlar" klasörüne kopyalanacak ve bundan sonra orada tutulacak. Eski klasör yerinde kalır; istersen sonra silebilirsin.',
    ],
  ])('asks before moving to a folder %s, and opens the dialog again when declined', async (_name, notVar, message) => {
    const store = await openFolderDialog();
    shell.pickFolder.mockResolvedValueOnce({ klasor: '/mnt/ortak/Notlar', notVar, ayni: false });
    await click(byText('Başka klasör seç…'));
    await settle();
    expect(store.getState().dialog).toMatchObject({
      type: 'confirm',
      title: 'Notların klasörü değişsin mi?',
      confirmText: 'Klasörü değiştir',
      message,
    });
    await answer(store, false);
    expect(shell.switchFolder).not.toHaveBeenCalled();
    expect(store.getState().dialog).toEqual({ type: 'folder' });
    expect(fake.paths('GET')).toEqual(['/api/local', '/api/local']);
  });

  it('switches to the confirmed folder', async () => {
    const store = await openFolderDialog();
    shell.pickFolder.mockResolvedValueOnce({ klasor: '/mnt/ortak/Notlar', notVar: false, ayni: false });
    await click(byText('Başka klasör seç…'));
    await settle();
    await answer(store, true);
    expect(shell.switchFolder).toHaveBeenCalledWith('/mnt/ortak/Notlar');
    expect(store.getState().toasts).toEqual([]);
  });

  it('shows a failed switch as an error toast with its text and opens the dialog again', async () => {
    const store = await openFolderDialog();
    shell.pickFolder.mockResolvedValueOnce({ klasor: '/mnt/ortak/Notlar', notVar: false, ayni: false });
    shell.switchFolder.mockRejectedValueOnce(new Error('Klasör değiştirilemedi.'));
    await click(byText('Başka klasör seç…'));
    await settle();
    await answer(store, true);
    expect(store.getState().toasts.map((t) => [t.text, t.kind])).toEqual([['Klasör değiştirilemedi.', 'error']]);
    expect(store.getState().dialog).toEqual({ type: 'folder' });
  });
});
