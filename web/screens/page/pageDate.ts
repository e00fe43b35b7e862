const FORMAT = new Intl.DateTimeFormat('tr-TR', {
  weekday: 'long',
  day: 'numeric',
  month: 'long',
  year: 'numeric',
  hour: '2-digit',
  minute: '2-digit',
});

/** The page head's date: weekday, day, long month, year and two-digit time, in Turkish. */
export function pageDate(when: Date): string {
  return FORMAT.format(when);
}

/** What the page head dates: the last edit made in this view, else the content's, else the page's update time. */
export function pageDateSource(localEdit: number | null, contentUpdatedAt: string | null, updatedAt: string): Date {
  if (localEdit !== null) return new Date(localEdit);
  return new Date(contentUpdatedAt ?? updatedAt);
}
