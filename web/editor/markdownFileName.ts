/** Most characters of a file name stem made from a title. */
const NAME_LIMIT = 80;

/**
 * A file name stem for a page titled `title`: characters that file systems refuse (< > : " / \ |
 * ? * and control characters) become spaces, white space runs collapse, the ends are trimmed and
 * trailing dots dropped; "sayfa" when nothing is left; at most 80 characters.
 */
export function markdownFileName(title: string): string {
  const stem = title
    .replace(/[<>:"/\\|?*\u0000-\u001f]/g, ' ')
    .replace(/\s+/g, ' ')
    .trim()
    .replace(/[. ]+$/, '');
  return Array.from(stem === '' ? 'sayfa' : stem)
    .slice(0, NAME_LIMIT)
    .join('');
}
