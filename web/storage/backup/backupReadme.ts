const FOLDER_GUIDE = [
  'sayfalar/   Her sayfa okunabilir bir Markdown (.md) dosyasıdır; klasörler defter, bölüm ve konu adlarını taşır.',
  "            Post-it'ler ve metin kutuları ilgili sayfanın sonuna eklenmiştir.",
  'resimler/   Sayfalardaki resimler. Markdown dosyaları bunlara göreli yolla bağlanır.',
  'yedek.json  Notların kayıpsız dökümü (uygulamaya geri yüklemek için gereken her şey).',
];

/** The readme of a backup archive, with CR LF line ends so that every editor on every system shows its lines. */
export function backupReadme(app: string, exportedAt: string): string {
  const lines = [`${app} yedeği`, `Alındığı an: ${exportedAt}`, '', ...FOLDER_GUIDE, '', 'Çöp kutusundaki sayfalar yedekte yoktur.'];
  return lines.map((line) => `${line}\r\n`).join('');
}
