const DAY_AND_MONTH = new Intl.DateTimeFormat('tr-TR', { day: 'numeric', month: 'short' });

/** The label restored notebooks carry: "yedek", then the backup's day and short month name ("yedek 3 May") when its time is readable. */
export function backupLabel(exportedAt: unknown): string {
  const date = typeof exportedAt === 'string' ? new Date(exportedAt) : new Date(NaN);
  return Number.isNaN(date.getTime()) ? 'yedek' : `yedek ${DAY_AND_MONTH.format(date)}`;
}
