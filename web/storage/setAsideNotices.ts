/**
 * What the user is told when this device's own file of a document did not decode and was kept
 * aside: which file, where, and what the document was rebuilt from.
 */
export function treeSetAsideNotice(aside: string, folder: string): string {
  return (
    `Defter listesinin bu cihazdaki dosyası bozuk olduğu için üzerine yazılmadı, kenara alındı: ${aside} (klasör: ${folder}). ` +
    'Defterler öteki cihazların dosyalarından yeniden kuruldu.'
  );
}

/** The same for a page: named by its title when it has one that reads. */
export function pageSetAsideNotice(title: string, aside: string, folder: string): string {
  const page = title === '' ? 'Bir sayfanın' : `"${title}" sayfasının`;
  return (
    `${page} bu cihazdaki dosyası bozuk olduğu için üzerine yazılmadı, kenara alındı: ${aside} (klasör: ${folder}). ` +
    'Sayfa öteki cihazların dosyalarından ve sayfa geçmişinden yeniden kuruldu.'
  );
}
