import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { foldEachCharacter, foldForSearch } from './foldForSearch';

describe('foldForSearch', () => {
  it.each([
    ['İSTANBUL', 'istanbul'],
    ['Istanbul', 'istanbul'],
    ['ıstanbul', 'istanbul'],
    ['ĞÜŞÖÇ ğüşöç', 'gusoc gusoc'],
    ['Âşık Îmân Ûmran', 'asik iman umran'],
    ['Çağrı IŞIK', 'cagri isik'],
  ])('%s → %s', (text, folded) => {
    expect(foldForSearch(text)).toBe(folded);
  });

  it('keeps the length of every input, so positions map back', () => {
    fc.assert(
      fc.property(fc.string({ unit: 'grapheme-composite' }), fc.string({ unit: 'binary' }), (composite, binary) => {
        expect(foldForSearch(composite).length).toBe(composite.length);
        expect(foldForSearch(binary).length).toBe(binary.length);
      }),
      { numRuns: 1000 },
    );
  });

  it('keeps length for characters whose lower case is longer or shorter', () => {
    for (const text of ['İ', 'I\u0307', 'İ\u0307', 'ẞ', 'Ϊ́', '\u{10400}', 'ﬀ', 'a\u0307']) expect(foldForSearch(text).length).toBe(text.length);
  });

  it('folds whole texts exactly as character by character, neighbours that change a case included', () => {
    const tricky = fc.constantFrom('I', 'İ', 'ı', 'i', '\u0307', '\u0316', 'Σ', 'σ', 'ς', 'ẞ', 'Ş', 'ğ', 'Â', ' ', 'a', 'Z', '\u{10400}');
    const text = fc.oneof(fc.string({ unit: tricky }), fc.string({ unit: 'grapheme-composite' }), fc.string({ unit: 'binary' }));
    fc.assert(
      fc.property(text, (value) => {
        expect(foldForSearch(value)).toBe(foldEachCharacter(value));
      }),
      { numRuns: 2000 },
    );
    for (const value of ['KIŞ ΟΔΟΣ', 'I\u0307stanbul', 'BAŞLIK İ\u0307', 'ΣΟΦΙΑ Σ']) expect(foldForSearch(value)).toBe(foldEachCharacter(value));
  });
});
