import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { strFromU8, unzipSync } from 'fflate';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BackupDocument } from '../backupExport';
import { backupFileName, buildBackup, type BuiltBackup } from './buildBackup';
import { backupFixture, backupWiring, PNG } from './testing/backupFixture';

const README = [
  'Velinto yedeği',
  'Alındığı an: <time>',
  '',
  'sayfalar/   Her sayfa okunabilir bir Markdown (.md) dosyasıdır; klasörler defter, bölüm ve konu adlarını taşır.',
  "            Post-it'ler ve metin kutuları ilgili sayfanın sonuna eklenmiştir.",
  'resimler/   Sayfalardaki resimler. Markdown dosyaları bunlara göreli yolla bağlanır.',
  'yedek.json  Notların kayıpsız dökümü (uygulamaya geri yüklemek için gereken her şey).',
  '',
  'Çöp kutusundaki sayfalar yedekte yoktur.',
  '',
].join('\r\n');

let built: BuiltBackup;
let bytes: Uint8Array;
let imageId: string;
let dir: string;
const progress: string[] = [];

beforeAll(async () => {
  const { backend, image } = await backupFixture();
  imageId = image.id;
  built = await buildBackup({ ...backupWiring(backend), onProgress: (text) => progress.push(text) });
  bytes = new Uint8Array(await built.blob.arrayBuffer());
  dir = mkdtempSync(join(tmpdir(), 'yedek-'));
});
afterAll(() => rmSync(dir, { recursive: true, force: true }));

/** Every entry of the archive with its compression method (0 stored, 8 deflated). */
function entries(): Map<string, { method: number; text: string; bytes: Uint8Array }> {
  const methods = new Map<string, number>();
  const files = unzipSync(bytes, { filter: (file) => (methods.set(file.name, file.compression), true) });
  return new Map(Object.entries(files).map(([name, data]) => [name, { method: methods.get(name)!, text: strFromU8(data), bytes: data }]));
}

describe('buildBackup', () => {
  it('writes the document, the readme, one Markdown file per page and the shown images, and tells what it did', () => {
    const zip = entries();
    expect([...zip.keys()].sort()).toEqual(
      [
        'BENIOKU.txt',
        'resimler/' + imageId + '.png',
        'sayfalar/Defterim/Genel/Hoş geldin.md',
        'sayfalar/Defterim/Genel/Toplantı/Plan.md',
        'sayfalar/Defterim/Genel/Toplantı/plan (2).md',
        'sayfalar/Defterim/İşler/a b c.md',
        'sayfalar/Defterim/İşler/a b c/Alt.md',
        'yedek.json',
      ].sort(),
    );
    for (const [name, entry] of zip) expect([name, entry.method]).toEqual([name, name.startsWith('resimler/') ? 0 : 8]);
    expect(zip.get(`resimler/${imageId}.png`)!.bytes).toEqual(PNG);

    const doc = JSON.parse(zip.get('yedek.json')!.text) as BackupDocument;
    expect(zip.get('yedek.json')!.text).toBe(`${JSON.stringify(doc, null, 1)}\n`);
    expect(doc.lockedSections).toBe(1);
    expect(doc.pages.map((page) => page.title)).not.toContain('Gizli');
    expect(zip.get('BENIOKU.txt')!.text).toBe(README.replace('<time>', doc.exportedAt));

    const slashed = zip.get('sayfalar/Defterim/İşler/a b c.md')!.text;
    expect(slashed).toContain(`](../../../resimler/${imageId}.png)`);
    expect(slashed.indexOf('üstteki')).toBeGreaterThan(-1);
    expect(slashed.indexOf('üstteki')).toBeLessThan(slashed.indexOf('alttaki'));
    expect(zip.get('sayfalar/Defterim/Genel/Toplantı/Plan.md')!.text).toContain('büyük plan');

    expect(built).toMatchObject({ pages: 5, images: 1, missing: 0, fileName: backupFileName('Velinto', doc.exportedAt) });
    expect(built.blob.type).toBe('application/zip');
    expect(progress).toEqual(['Notlar alınıyor…', 'Resimler indiriliyor… 1 / 1', 'Dosya hazırlanıyor…']);
  });

  it('is read whole by other zip readers', () => {
    const file = join(dir, 'yedek.zip');
    writeFileSync(file, bytes);
    expect(execFileSync('unzip', ['-t', file], { encoding: 'utf8' })).toContain('No errors detected');
    expect(execFileSync('unzip', ['-Z1', file], { encoding: 'utf8' }).trim().split('\n').sort()).toEqual([...entries().keys()].sort());
    const script = 'import json, sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nprint(json.dumps({"bad": z.testzip(), "names": sorted(z.namelist())}))';
    const python = JSON.parse(execFileSync('python3', ['-c', script, file], { encoding: 'utf8' }));
    expect(python).toEqual({ bad: null, names: [...entries().keys()].sort() });
  });

  it('counts images it cannot fetch as missing and leaves them out', async () => {
    const { backend } = await backupFixture();
    const result = await buildBackup({ ...backupWiring(backend), fetchImage: () => Promise.reject(new Error('okunamadı')) });
    expect(result).toMatchObject({ images: 0, missing: 1 });
    expect(Object.keys(unzipSync(new Uint8Array(await result.blob.arrayBuffer()))).some((name) => name.startsWith('resimler/'))).toBe(false);
  });
});

describe('backupFileName', () => {
  it.each([
    ['Velinto', '2026-03-09T10:00:00.000Z', /^Velinto yedek 2026-03-0[89]\.zip$/],
    ['a/b', '2026-12-31T12:00:00.000Z', /^a b yedek 2026-12-31\.zip$/],
  ])('%s at %s', (app, time, expected) => {
    expect(backupFileName(app, time)).toMatch(expected);
  });
});
