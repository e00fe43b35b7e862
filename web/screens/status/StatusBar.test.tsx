// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import type { DriveState } from '../../state/DriveService';
import { page, section } from '../../state/testing';
import { DROPBOX, FakeDriveService, GOOGLE } from '../../state/FakeDriveService';
import { storeWith } from '../testing/testStore';
import { breadcrumb, saveText, StatusBar } from './StatusBar';

afterEach(cleanup);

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
});

describe('status bar sync button', () => {
  it.each<[DriveState, string, string, boolean]>([
    ['connecting', 'google', 'Drive: bağlanıyor…', false],
    ['syncing', 'google', 'Drive ile eşitleniyor…', false],
    ['idle', 'google', 'Drive ile eşit', false],
    ['error', 'google', "Drive'a ulaşılamıyor", true],
    ['expired', 'google', 'Drive bağlantısı koptu', true],
    ['connecting', 'dropbox', 'Dropbox: bağlanıyor…', false],
    ['syncing', 'dropbox', 'Dropbox ile eşitleniyor…', false],
    ['idle', 'dropbox', 'Dropbox ile eşit', false],
    ['error', 'dropbox', "Dropbox'a ulaşılamıyor", true],
    ['expired', 'dropbox', 'Dropbox bağlantısı koptu', true],
  ])('%s on %s reads %j (warning: %s) and opens the sync dialog', (state, provider, text, warning) => {
    const { store } = storeWith({});
    store.attachDrive(new FakeDriveService({ state, provider, providers: [GOOGLE, DROPBOX] }));
    render(<StatusBar store={store} />);
    const button = screen.getByRole('button', { name: text });
    expect(button.title).toBe('Drive ile eşitleme');
    expect(button.classList.contains('warning')).toBe(warning);
    expect(screen.queryByText('Bu cihazda')).toBeNull();
    fireEvent.click(button);
    expect(store.getState().dialog).toEqual({ type: 'drive' });
  });

  it('says the notes stay on this device without a service or while it is off, and follows the service', () => {
    const { store } = storeWith({});
    render(<StatusBar store={store} />);
    expect(screen.getByText('Bu cihazda')).toBeTruthy();
    const service = new FakeDriveService({ state: 'off', providers: [GOOGLE, DROPBOX] });
    act(() => store.attachDrive(service));
    expect(screen.getByText('Bu cihazda')).toBeTruthy();
    expect(screen.queryByTitle('Drive ile eşitleme')).toBeNull();
    act(() => service.set({ state: 'connecting', provider: 'dropbox' }));
    expect(screen.getByTitle('Drive ile eşitleme').textContent).toBe('Dropbox: bağlanıyor…');
    expect(screen.queryByText('Bu cihazda')).toBeNull();
  });
});
