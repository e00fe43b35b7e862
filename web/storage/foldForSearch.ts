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
  // without a locale faster still. Turkish lower case differs from it in I and İ alone, and both
  // fold to i either way once İ is taken first (it lower-cases to two characters without Turkish
  // rules). A final sigma is the one character whose case depends on its neighbours: such texts,
  // and any whose length changed, go character by character.
  const lower = (text.includes('İ') ? text.replaceAll('İ', 'i') : text).toLowerCase();
  if (lower.length !== text.length || text.includes('Σ')) return foldEachCharacter(text);
  return lower.replace(FOLDED_LETTERS, (letter) => ASCII_FOLD[letter]);
}
