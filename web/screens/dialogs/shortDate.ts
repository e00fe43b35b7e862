const SHORT_DATE = new Intl.DateTimeFormat('tr-TR', { day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit' });

/**
 * Day, short month name and two-digit hour and minute in the Turkish locale ("5 Oca 09:03"), of an
 * ISO time or milliseconds since 1970; empty for an unreadable time.
 */
export function shortDate(time: string | number): string {
  const date = new Date(time);
  return Number.isNaN(date.getTime()) ? '' : SHORT_DATE.format(date);
}
