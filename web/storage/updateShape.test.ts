import { describe, expect, it } from 'vitest';
import * as Y from 'yjs';
import { readsWhole } from './updateShape';

function encoded(build: (doc: Y.Doc) => void): Uint8Array {
  const doc = new Y.Doc();
  build(doc);
  return Y.encodeStateAsUpdate(doc);
}

/** Every kind of content and value an update can hold. */
const UPDATES: Record<string, () => Uint8Array> = {
  'text, formats and embeds': () =>
    encoded((doc) => {
      const text = doc.getText('t');
      text.insert(0, 'Çok güzel bir gün 😀');
      text.format(2, 5, { bold: true, link: { href: 'https://örnek.test' } });
      text.insertEmbed(3, { image: 'resim.png' });
      text.delete(0, 1);
    }),
  'every shared type, nested': () =>
    encoded((doc) => {
      const list = doc.getArray<unknown>('a');
      const element = new Y.XmlElement('paragraph');
      element.setAttribute('align', 'left');
      element.insert(0, [new Y.XmlText('metin')]);
      const fragment = new Y.XmlFragment();
      list.insert(0, [new Y.Map(), new Y.Array(), new Y.Text('iç'), element, fragment, new Y.XmlHook('kanca'), new Y.XmlText('x')]);
      fragment.insert(0, [new Y.XmlElement('heading')]);
    }),
  'every value kind in maps and arrays': () =>
    encoded((doc) => {
      const map = doc.getMap<unknown>('m');
      const values: unknown[] = [undefined, null, 0, 63, 64, -1, -8191, 2 ** 40, -(2 ** 52), 1.5, -0.25, 1e300, Number.NaN, 2n ** 60n, true, false, '', 'şğü', { a: [1, { b: null }], c: new Uint8Array([1, 2]) }, [[], {}]];
      values.forEach((value, i) => map.set(`k${i}`, value));
      map.set('bytes', new Uint8Array([0, 255, 128]));
      doc.getArray('list').insert(0, values.filter((value) => value !== undefined && typeof value !== 'bigint'));
    }),
  'a sub-document': () =>
    encoded((doc) => {
      doc.getArray('docs').insert(0, [new Y.Doc({ guid: 'alt-belge', meta: { n: 1 } })]);
    }),
  'deleted and collected content': () =>
    encoded((doc) => {
      const list = doc.getArray<unknown>('a');
      list.insert(0, ['x', new Y.Map(), new Y.Text('silinecek'), 'y', 'z']);
      (list.get(1) as Y.Map<unknown>).set('k', 'v');
      list.delete(1, 2);
      doc.getMap('m').set('k', 1);
      doc.getMap('m').set('k', 2);
    }),
  'a gap one client left (skip)': () => {
    const doc = new Y.Doc();
    const updates: Uint8Array[] = [];
    doc.on('update', (update: Uint8Array) => updates.push(update));
    for (const word of ['bir', 'iki', 'üç']) doc.getText('t').insert(0, word);
    return Y.mergeUpdates([updates[0], updates[2]]);
  },
  // JSON content is no longer written by Yjs but still read: one struct in the root array "a".
  'JSON content': () => Uint8Array.of(1, 1, 7, 0, 0x02, 1, 1, 0x61, 2, 3, 0x22, 0x78, 0x22, 9, ...new TextEncoder().encode('undefined'), 0),
};

function decodes(update: Uint8Array): boolean {
  try {
    Y.decodeUpdate(update);
    return true;
  } catch {
    return false;
  }
}

describe('readsWhole', () => {
  it.each(Object.entries(UPDATES))('reads %s whole, and no cut-off version of it', (_name, make) => {
    const update = make();
    expect(decodes(update)).toBe(true);
    expect(readsWhole(update)).toBe(true);
    for (let length = 0; length < update.length; length++) expect(readsWhole(update.slice(0, length)), `cut at ${length}`).toBe(false);
    // Bytes after the update are no part of it.
    expect(readsWhole(Uint8Array.of(...update, 0))).toBe(true);
  });

  it.each(Object.entries(UPDATES))(
    'with any byte of %s changed, refuses nothing Yjs decodes, and lets through only what Yjs refuses before changing a document',
    (_name, make) => {
      const update = make();
      for (let at = 0; at < update.length; at++) {
        for (const value of [0, 1, 0x7f, 0x80, 0xff, update[at] ^ 0x04]) {
          const changed = update.slice();
          changed[at] = value;
          if (decodes(changed)) {
            expect(readsWhole(changed), `byte ${at} set to ${value}`).toBe(true);
          } else if (readsWhole(changed)) {
            const doc = new Y.Doc();
            doc.getText('önceki').insert(0, 'önceki içerik');
            const before = Y.encodeStateAsUpdate(doc);
            expect(() => Y.applyUpdate(doc, changed), `byte ${at} set to ${value}`).toThrow();
            expect(Y.encodeStateAsUpdate(doc), `byte ${at} set to ${value}`).toEqual(before);
          }
        }
      }
    },
  );

  it('refuses unknown content and value kinds, and lengths past the end', () => {
    const cases: [string, number[]][] = [
      ['content kind 11', [1, 1, 7, 0, 0x0b, 1, 1, 0x61, 0]],
      ['content kind 10 with an origin', [1, 1, 7, 0, 0x8a, 1, 1, 0]],
      ['value tag 115', [1, 1, 7, 0, 0x08, 1, 1, 0x61, 1, 115, 0]],
      ['text longer than the update', [1, 1, 7, 0, 0x04, 1, 1, 0x61, 9, 0x61, 0]],
      ['a number past 2^53', [1, 1, 7, 0, 0x01, 1, 1, 0x61, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f, 0]],
    ];
    for (const [name, bytes] of cases) expect(readsWhole(Uint8Array.from(bytes)), name).toBe(false);
  });
});
