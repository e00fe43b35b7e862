import { expect, it } from 'vitest';
import * as Y from 'yjs';
import { onDocChange } from './docChanges';

it('reports exactly the changes Yjs sends updates for, with their origins', () => {
  const other = new Y.Doc();
  other.getMap('m').set('uzak', 1);
  const remote = Y.encodeStateAsUpdate(other);
  const origin = { name: 'dosya' };

  const steps: [string, (doc: Y.Doc) => void][] = [
    ['an insert', (doc) => doc.getText('t').insert(0, 'merhaba')],
    ['a transaction that changes nothing', (doc) => doc.transact(() => undefined, origin)],
    ['a delete alone', (doc) => doc.getText('t').delete(0, 2)],
    ['a map value set', (doc) => doc.transact(() => doc.getMap('m').set('k', 1), origin)],
    ['a set and delete in one transaction', (doc) => doc.transact(() => {
      doc.getMap('m').set('geçici', 1);
      doc.getMap('m').delete('geçici');
    })],
    ['an update from elsewhere', (doc) => Y.applyUpdate(doc, remote, origin)],
    ['the same update again', (doc) => Y.applyUpdate(doc, remote, origin)],
    ['an empty update', (doc) => Y.applyUpdate(doc, Y.encodeStateAsUpdate(new Y.Doc()), origin)],
  ];
  const doc = new Y.Doc();
  const updates: unknown[] = [];
  const changes: unknown[] = [];
  doc.on('update', (_update: Uint8Array, from: unknown) => updates.push(from));
  const stop = onDocChange(doc, (from) => changes.push(from));
  for (const [name, step] of steps) {
    const before = updates.length;
    step(doc);
    expect(changes, name).toEqual(updates);
    expect(updates.length - before, name).toBe(name.includes('nothing') || name.includes('again') || name.includes('empty') ? 0 : 1);
  }
  stop();
  doc.getText('t').insert(0, 'sonra');
  expect(changes).toHaveLength(updates.length - 1);
});
