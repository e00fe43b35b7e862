import { describe, expect, it } from 'vitest';
import { historyFileName, historyTime, isVersionId } from './historyName';
import { imageExtension, parseImageName } from './imageName';
import { isUuid, sameId } from './uuid';

const ID = '0f8fad5b-d9cb-469f-a165-70867728950e';

describe('history names', () => {
  it.each([
    ['1718000000000-laptop7.yjs', 1718000000000],
    ['1234567890-a.yjs', 1234567890],
    ['1234567890123456-ABCDEFGHIJKLMNOP.yjs', 1234567890123456],
    ['123456789-laptop7.yjs', 0], // 9 digits
    ['12345678901234567-d.yjs', 0], // 17 digits
    ['1718000000000-ABCDEFGHIJKLMNOPQ.yjs', 0], // 17-character device
    ['1718000000000-lap_top.yjs', 0],
    ['1718000000000-laptop7', 0], // no .yjs
    ['1718000000000-laptop7.yjs.tmp', 0],
    ['laptop7.yjs', 0],
  ])('%s carries time %d', (name, time) => {
    expect(historyTime(name)).toBe(time);
  });

  it('builds names that parse back and version ids that match', () => {
    const name = historyFileName(1718000000123, 'd1');
    expect(name).toBe('1718000000123-d1.yjs');
    expect(historyTime(name)).toBe(1718000000123);
    expect(isVersionId('1718000000123-d1')).toBe(true);
    expect(isVersionId('1718000000123-d1.yjs')).toBe(false);
    expect(isVersionId('../1718000000123-d1')).toBe(false);
  });
});

describe('image names', () => {
  it.each([
    [`${ID}.png`, { id: ID, ext: '.png', mime: 'image/png', sealed: false }],
    [`${ID.toUpperCase()}.JPG`, { id: ID, ext: '.jpg', mime: 'image/jpeg', sealed: false }],
    [`${ID}.gif.sfr`, { id: ID, ext: '.gif', mime: 'image/gif', sealed: true }],
    [`${ID}.webp`, { id: ID, ext: '.webp', mime: 'image/webp', sealed: false }],
    [`${ID}.jpeg`, null],
    [`${ID}.bmp`, null],
    [`${ID}`, null],
    [`x${ID}.png`, null],
    ['resim.png', null],
    ['.png', null],
    [`${ID}.png.tmp`, null],
    [`${ID}.sfr`, null],
  ])('%s', (name, expected) => {
    expect(parseImageName(name)).toEqual(expected);
  });

  it('maps types back to extensions', () => {
    expect(imageExtension('image/jpeg')).toBe('.jpg');
    expect(imageExtension('image/svg+xml')).toBeNull();
  });
});

describe('ids', () => {
  it('accepts UUIDs in either case and compares them folded', () => {
    expect(isUuid(ID)).toBe(true);
    expect(isUuid(ID.toUpperCase())).toBe(true);
    expect(isUuid(`${ID}0`)).toBe(false);
    expect(isUuid('0f8fad5bd9cb469fa16570867728950e')).toBe(false);
    expect(isUuid(7)).toBe(false);
    expect(sameId(ID, ID.toUpperCase())).toBe(true);
    expect(sameId(ID, ID.replace('0f', '1f'))).toBe(false);
  });
});
