/** Whether a topic with display title `title` passes the filter text (Turkish lower case, trimmed filter). */
export function matchesFilter(title: string, filter: string): boolean {
  const wanted = filter.trim().toLocaleLowerCase('tr');
  return wanted === '' || title.toLocaleLowerCase('tr').includes(wanted);
}
