const ASCII_FOLD: Readonly<Record<string, string>> = {
  ı: 'i',
  ğ: 'g',
  ü: 'u',
  ş: 's',
  ö: 'o',
  ç: 'c',
  â: 'a',
  î: 'i',
  û: 'u',
};
const FOLDED_LETTERS = /[ığüşöçâîû]/g;

/** The fold character by character: the reference, and the way for texts whose whole-text lower case shifts positions. */
export function foldEachCharacter(text: string): string {
  let out = '';
  for (const char of text) {
    let lower = char.toLocaleLowerCase('tr');
    if (lower.length !== char.length) {
      // Some characters lower-case to a different length (İ outside Turkish rules, for one);
      // keep the position mapping by cutting or padding the plain lower case.
      lower = char.toLowerCase().slice(0, char.length).padEnd(char.length, ' ');
    }
    out += lower.length === 1 ? (ASCII_FOLD[lower] ?? lower) : lower;
  }
  return out;
}

/**
 * Folds text for Turkish-aware, accent-light search: Turkish lower case, then ı ğ ü ş ö ç â î û
 * to their plain letters. The result has exactly the input's length, character for character, so
 * a match position in the folded text is the same position in the original (snippets rely on it).
 */
export function foldForSearch(text: string): string {
  // Lower-casing the whole text at once is many times faster than character by character, and
  // the same but where a character's case depends on its neighbours: a dot above after I (the
  // only Turkish rule, and it shortens the text) and a final sigma (same length, so looked for).
  const lower = text.toLocaleLowerCase('tr');
  if (lower.length !== text.length || text.includes('Σ')) return foldEachCharacter(text);
  return lower.replace(FOLDED_LETTERS, (letter) => ASCII_FOLD[letter]);
}
