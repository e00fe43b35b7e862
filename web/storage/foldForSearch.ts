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

/**
 * Folds text for Turkish-aware, accent-light search: Turkish lower case, then ı ğ ü ş ö ç â î û
 * to their plain letters. The result has exactly the input's length, character for character, so
 * a match position in the folded text is the same position in the original (snippets rely on it).
 */
export function foldForSearch(text: string): string {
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
