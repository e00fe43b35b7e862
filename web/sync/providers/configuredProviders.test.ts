import { describe, expect, it } from 'vitest';
import { configuredProviders } from './configuredProviders';
import { chooseDriveSettings, resolveDriveSettings } from './driveSettings';
import type { HttpSend } from './httpTypes';

const unused: HttpSend = async () => {
  throw new Error('no request expected');
};

describe('configuredProviders', () => {
  it.each([
    [{ googleClientId: 'g', dropboxAppKey: 'd' }, ['google', 'dropbox']],
    [{ dropboxAppKey: 'd' }, ['dropbox']],
    [{ googleClientId: 'g', googleClientSecret: 's' }, ['google']],
    [{}, []],
  ])('offers, for %j, %j', (given, ids) => {
    expect(configuredProviders(resolveDriveSettings(given), unused, unused).map((provider) => [provider.id, provider.name])).toEqual(
      ids.map((id) => [id, id === 'google' ? 'Google Drive' : 'Dropbox']),
    );
  });
});

describe('resolveDriveSettings', () => {
  it('keeps the documented hosts unless the build names others, and ignores empty values', () => {
    const settings = resolveDriveSettings({ googleApi: 'http://127.0.0.1:9', dropboxApi: '', googleClientId: 'id' });
    expect(settings).toMatchObject({
      googleClientId: 'id',
      googleClientSecret: '',
      googleApi: 'http://127.0.0.1:9',
      googleAccounts: 'https://accounts.google.com',
      googleOAuth: 'https://oauth2.googleapis.com',
      dropboxWeb: 'https://www.dropbox.com',
      dropboxApi: 'https://api.dropboxapi.com',
      dropboxContent: 'https://content.dropboxapi.com',
    });
    expect(resolveDriveSettings(undefined).googleApi).toBe('https://www.googleapis.com');
  });
});

describe('chooseDriveSettings', () => {
  const build = { googleClientId: 'yapi', dropboxAppKey: 'yapi-dbx' };
  const fromShell = { googleClientId: 'sahte', googleApi: 'http://127.0.0.1:9', googleOAuth: 'http://127.0.0.1:9' };

  it.each([
    ['the shell gives settings: they replace the build\'s whole', fromShell, resolveDriveSettings(fromShell)],
    ['the shell gives none: the build\'s', undefined, resolveDriveSettings(build)],
    ['the shell gives something that is no object: the build\'s', 'http://127.0.0.1:9', resolveDriveSettings(build)],
  ])('%s', (_, shell, expected) => {
    expect(chooseDriveSettings(shell, build)).toEqual(expected);
  });

  it('offers only the providers the shell\'s settings configure', () => {
    expect(configuredProviders(chooseDriveSettings(fromShell, build), unused, unused).map((provider) => provider.id)).toEqual(['google']);
    expect(chooseDriveSettings(fromShell, build).dropboxAppKey).toBe('');
  });
});
