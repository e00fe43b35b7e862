import { describe, expect, it } from 'vitest';
import * as Y from 'yjs';
import { applyStoredUpdate } from './storedUpdate';

/** A page-like document whose update has inserted content and a delete set. */
function pageUpdate(): Uint8Array {
  const doc = new Y.Doc();
  const content = doc.getXmlFragment('default');
  for (const text of ['ilk paragraf', 'ikinci paragraf', 'silinecek']) {
    const paragraph = new Y.XmlElement('paragraph');
    paragraph.insert(0, [new Y.XmlText(text)]);
    content.insert(content.length, [paragraph]);
  }
  content.delete(2, 1);
  doc.getMap('stickies').set('s1', { text: 'not' });
  return Y.encodeStateAsUpdate(doc);
}

describe('applyStoredUpdate', () => {
  it('applies a whole update, and leaves the document untouched for every cut-off version of it', () => {
    const update = pageUpdate();
    const whole = new Y.Doc();
    expect(applyStoredUpdate(whole, update)).toBe(true);
    expect(whole.getXmlFragment('default').length).toBe(2);

    // Plain Yjs puts the paragraphs of these into the document before it fails on the delete set.
    const leaky = new Y.Doc();
    expect(() => Y.applyUpdate(leaky, update.subarray(0, update.length - 1))).toThrow();
    expect(leaky.getXmlFragment('default').length).toBeGreaterThan(0);

    for (let length = 0; length < update.length; length++) {
      const doc = new Y.Doc();
      const updates: Uint8Array[] = [];
      doc.on('update', (u: Uint8Array) => updates.push(u));
      expect(applyStoredUpdate(doc, update.subarray(0, length)), `cut at ${length}`).toBe(false);
      expect(updates, `cut at ${length}`).toEqual([]);
      expect(doc.getXmlFragment('default').length).toBe(0);
      expect(doc.getMap('stickies').size).toBe(0);
    }
  });

  it('refuses bytes that are no update, and passes the origin of a good one on', () => {
    expect(applyStoredUpdate(new Y.Doc(), Uint8Array.of(0xff, 0xff, 0xff, 0xff))).toBe(false);
    const doc = new Y.Doc();
    const origin = {};
    const origins: unknown[] = [];
    doc.on('update', (_u: Uint8Array, from: unknown) => origins.push(from));
    expect(applyStoredUpdate(doc, pageUpdate(), origin)).toBe(true);
    expect(origins).toEqual([origin]);
  });
});
