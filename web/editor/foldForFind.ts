const PLAIN: Readonly<Record<string, string>> = { ı: 'i', ğ: 'g', ü: 'u', ş: 's', ö: 'o', ç: 'c' };

const folded = new Map<number, string>();

function foldUnit(code: number): string {
  let out = folded.get(code);
  if (out === undefined) {
    const unit = String.fromCharCode(code);
    const lower = unit.toLocaleLowerCase('tr');
    const single = lower.length === 1 ? lower : unit;
    out = PLAIN[single] ?? single;
    folded.set(code, out);
  }
  return out;
}

/**
 * Folds text for the in-page find: each UTF-16 unit is lower-cased with Turkish rules (I → ı,
 * İ → i) unless that would change its length, then ı ğ ü ş ö ç become i g u s o c. The result has
 * the input's length unit for unit, so offsets found in it are offsets in the input.
 */
export function foldForFind(text: string): string {
  let out = '';
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    // Plain ASCII outside A–Z folds to itself; it is most of any page.
    out += code < 0x80 && (code < 0x41 || code > 0x5a) ? text[i] : foldUnit(code);
  }
  return out;
}
