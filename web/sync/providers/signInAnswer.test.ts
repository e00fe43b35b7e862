import { describe, expect, it } from 'vitest';
import { SyncError } from '../SyncError';
import { codeFromAnswer } from './signInAnswer';

const texts = {
  denied: 'reddedildi',
  refused: (error: string) => `hata (${error})`,
  mismatch: 'doğrulanamadı',
  noCode: 'kod yok',
};

describe('codeFromAnswer', () => {
  it.each([
    ['state=s1&code=abc', 'abc'],
    ['code=a%2Fb&state=s1', 'a/b'],
  ])('answers the code of %s', (query, code) => {
    expect(codeFromAnswer(new URLSearchParams(query), 's1', texts)).toBe(code);
  });

  // The state is checked before anything else: an error without the right state may have come
  // from any program on this machine, so it is not reported as the provider's refusal.
  it.each([
    ['error=access_denied', 'doğrulanamadı'],
    ['error=access_denied&state=baska', 'doğrulanamadı'],
    ['error=server_error&state=', 'doğrulanamadı'],
    ['code=abc&state=baska', 'doğrulanamadı'],
    ['code=abc', 'doğrulanamadı'],
    ['error=access_denied&state=s1', 'reddedildi'],
    ['error=server_error&state=s1&code=abc', 'hata (server_error)'],
    ['state=s1', 'kod yok'],
    ['state=s1&code=', 'kod yok'],
  ])('fails %s with "%s", fatally', (query, message) => {
    let thrown: unknown;
    try {
      codeFromAnswer(new URLSearchParams(query), 's1', texts);
    } catch (error) {
      thrown = error;
    }
    expect(thrown).toBeInstanceOf(SyncError);
    expect(thrown).toMatchObject({ message, kind: 'fatal' });
  });
});
