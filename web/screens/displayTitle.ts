/** A page's title as shown: trimmed, or "Adsız sayfa" when blank. */
export function displayTitle(title: string | null | undefined): string {
  const trimmed = (title ?? '').trim();
  return trimmed === '' ? 'Adsız sayfa' : trimmed;
}
