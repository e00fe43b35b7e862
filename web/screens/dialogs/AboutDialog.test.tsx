// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../storage/ApiError';
import { FakeApi } from './testing/FakeApi';
import { bareAddress } from './AboutDialog';
import { failureText } from './failureText';
import { byText, click, showDialogs, testStore, unmountDialogs } from './testing/dialogTest';

describe('AboutDialog', () => {
  afterEach(() => {
    unmountDialogs();
    vi.unstubAllGlobals();
    vi.resetModules();
  });

  it('names the program, its version and build, site and mail address', async () => {
    const store = testStore(new FakeApi());
    store.openDialog({ type: 'about' });
    await showDialogs(store);
    expect(document.querySelector('h2')!.textContent).toBe('Hakkında');
    expect([...document.querySelectorAll('.dialog-body > p')].map((p) => p.textContent)).toEqual([
      'Velinto',
      "Notlar, bölümler, post-it'ler",
      'Notların bu cihazda durur; bizim sunucumuzda tutulmaz.',
    ]);
    const facts = [...document.querySelectorAll('.about-facts dt')].map((dt) => [dt.textContent, dt.nextElementSibling!.textContent]);
    expect(facts).toEqual([
      ['Sürüm', '0.10.3 (derleme yerel)'],
      ['Site', 'velinto.app'],
      ['İletişim', 'destek@velinto.app'],
    ]);
    const site = byText('velinto.app', 'a') as HTMLAnchorElement;
    expect([site.getAttribute('href'), site.target]).toEqual(['https://velinto.app', '_blank']);
    expect(byText('destek@velinto.app', 'a').getAttribute('href')).toBe('mailto:destek@velinto.app');
    await click(byText('Kapat', '.dialog-foot button'));
    expect(store.getState().dialog).toBeNull();
  });

  it('takes the build id the bundler defines', async () => {
    vi.stubGlobal('__VELINTO_BUILD_ID__', '2026.12.13-a1b2c3');
    vi.resetModules();
    const { BUILD_ID } = await import('./buildInfo');
    expect(BUILD_ID).toBe('2026.12.13-a1b2c3');
  });

  it.each([
    ['https://velinto.app', 'velinto.app'],
    ['https://velinto.app/', 'velinto.app'],
    ['http://example.org/yardim', 'example.org/yardim'],
  ])('shows %s as %s', (url, shown) => {
    expect(bareAddress(url)).toBe(shown);
  });
});

describe('failure text', () => {
  it.each([
    ['a data failure', new ApiError(409, 'kilitli', 'Bölüm kilitli.'), 'Bölüm kilitli.'],
    ["a shell command's failure", new Error('Klasör açılamadı.'), 'Klasör açılamadı.'],
    ['a failure without text', new Error(''), 'Beklenmeyen bir hata oldu.'],
    ['a programming error', new TypeError('x is undefined'), 'Beklenmeyen bir hata oldu.'],
    ['a thrown string', 'yok', 'Beklenmeyen bir hata oldu.'],
  ])('for %s', (_name, error, text) => {
    expect(failureText(error)).toBe(text);
  });
});
