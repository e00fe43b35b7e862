import { describe, expect, it } from 'vitest';
import { MARKER_BYTES, README_BYTES } from './folderMarker';

const decode = (bytes: Uint8Array) => new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);

describe('folder marker and readme', () => {
  it('marker is the compact JSON record and one line feed', () => {
    const text = decode(MARKER_BYTES);
    expect(text).toBe('{"bicim":"kavrak-klasor","surum":1}\n');
  });

  it('readme is UTF-8 without BOM or carriage returns, every line ended, table columns aligned', () => {
    const text = decode(README_BYTES);
    expect(text.charCodeAt(0)).not.toBe(0xfeff);
    expect(text).not.toContain('\r');
    expect(text.endsWith('açılamaz.\n')).toBe(true);
    const lines = text.slice(0, -1).split('\n');
    expect(lines).toHaveLength(15);
    expect(lines[0]).toBe('Bu klasör notlarını tutar.');
    const table = lines.filter((line) => line.startsWith('  '));
    expect(table.map((line) => line.slice(2).split(/ +/)[0])).toEqual(['agac/', 'sayfalar/', 'gecmis/', 'resimler/']);
    for (const line of table) expect(line.charAt(13)).not.toBe(' ');
    for (const line of table) expect(line.slice(2, 13).trimEnd().length + 2).toBeLessThan(13);
    for (const line of lines) expect(line).toBe(line.trimEnd());
  });
});
