/**
 * Written once into a new notes folder so that the folder says what it is. The marker is never
 * rewritten; the readme is written only together with it.
 */

/** Bytes of `kavrak.json`: the marker JSON and one line feed. */
export const MARKER_BYTES: Uint8Array = new TextEncoder().encode('{"bicim":"kavrak-klasor","surum":1}\n');

const README_LINES = [
  'Bu klasör notlarını tutar.',
  '',
  'Dosyalar uygulamanın kendi biçimindedir; elle açıp değiştirme, adlarını değiştirme.',
  'Okunabilir bir kopya istersen uygulamada Ayarlar > "Yedek indir" her sayfayı Markdown dosyası olarak verir.',
  '',
  'Bu klasörü Google Drive, OneDrive, iCloud ya da Dropbox klasörünün içinde tutarsan notların oraya da',
  'yedeklenir. Aynı klasörü başka bir bilgisayarda da seçersen iki bilgisayar aynı notları görür.',
  '',
  '  agac/      defterler, bölümler, konular ve sayfaların listesi',
  '  sayfalar/  sayfaların içeriği',
  '  gecmis/    sayfaların eski kopyaları (sayfa geçmişi)',
  '  resimler/  sayfalara eklenen resimler',
  '',
  'Şifre konmuş bölümlerin dosyaları şifrelidir (resimlerde .sfr uzantılı dosyalar). Şifre de, şifre konurken',
  'verilen kurtarma anahtarı da kaybolursa o bölüm açılamaz.',
];

/** Bytes of `BENIOKU.txt`: the readme lines, each ended by a line feed. */
export const README_BYTES: Uint8Array = new TextEncoder().encode(README_LINES.map((line) => `${line}\n`).join(''));
