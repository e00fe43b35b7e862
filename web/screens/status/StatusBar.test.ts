import { describe, expect, it } from 'vitest';
import { page, section } from '../../state/testing';
import { breadcrumb, saveText, syncText } from './StatusBar';

describe('status bar texts', () => {
  it.each([
    ['saving', null, 'Kaydediliyor…'],
    ['loading', null, 'Yükleniyor…'],
    ['error', null, 'Kaydedilemedi, yeniden deneniyor…'],
    ['saved', null, null],
    ['idle', null, null],
  ] as const)('%s without a save time says %j', (saveState, savedAt, text) => {
    expect(saveText({ saveState, savedAt, words: 0 })).toBe(text);
  });

  it('tells the time of the last save', () => {
    const at = new Date(2026, 0, 1, 14, 5).toISOString();
    expect(saveText({ saveState: 'saved', savedAt: at, words: 0 })).toBe('Kaydedildi 14:05');
  });

  it('names the top-level section, the topic unless the page is the topic, and the page', () => {
    const state = {
      sections: [section('s', 'n', 1, null, { name: 'İş' }), section('sub', 'n', 1, 's', { name: 'Alt' })],
      pages: [{ ...page('t', 'sub'), title: 'Konu' }, { ...page('c', 'sub', 1, 't'), title: '  ' }],
    };
    expect(breadcrumb(state, 't')).toBe('İş › Konu');
    expect(breadcrumb(state, 'c')).toBe('İş › Konu › Adsız sayfa');
  });

  it('names another provider in place of Drive', () => {
    expect(syncText('idle', 'Google Drive')).toBe('Drive ile eşit');
    expect(syncText('idle', 'Dropbox')).toBe('Dropbox ile eşit');
    expect(syncText('error', 'Dropbox')).toBe("Dropbox'a ulaşılamıyor");
    expect(syncText('connecting', null)).toBe('Drive: bağlanıyor…');
  });
});
