import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { checkStoragePath, isStoragePath } from './storagePath';

interface PathCase {
  path: string;
  web: boolean;
  note?: string;
}

const { cases } = JSON.parse(readFileSync(new URL('../../tests/vectors/paths.json', import.meta.url), 'utf8')) as { cases: PathCase[] };

describe('path grammar', () => {
  it.each(cases)('$path → $web ($note)', ({ path, web }) => {
    expect(isStoragePath(path)).toBe(web);
  });

  it('names the refused path in its error', () => {
    expect(() => checkStoragePath('sayfalar/a/b/c.yjs')).toThrowError(new Error('Geçersiz yol: sayfalar/a/b/c.yjs'));
    expect(() => checkStoragePath('')).toThrowError(new Error('Geçersiz yol: '));
    expect(() => checkStoragePath('agac/x1.yjs')).not.toThrow();
  });
});
