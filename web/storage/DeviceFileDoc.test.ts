import { describe, expect, it, vi } from 'vitest';
import * as Y from 'yjs';
import { DeviceFileDoc } from './DeviceFileDoc';
import { decodeFrame, encodeFrame } from './frame';
import { FakeLockCodec, sealFrame } from './testing/FakeLockCodec';
import { MemoryFolderStorage } from './testing/MemoryFolderStorage';

const LOCK = '0f8fad5b-d9cb-469f-a165-70867728950e';

function deviceDoc(storage: MemoryFolderStorage, device: string, codec?: FakeLockCodec) {
  return new DeviceFileDoc({ storage, dir: 'agac', device, codec });
}

const names = (file: DeviceFileDoc) => file.doc.getMap<string>('names').toJSON();

describe('DeviceFileDoc merging', () => {
  it('merges three devices that each write only their own file', async () => {
    const storage = new MemoryFolderStorage();
    const devices = ['d1', 'd2', 'd3'].map((device) => deviceDoc(storage, device));
    for (const [i, file] of devices.entries()) {
      await file.load();
      file.doc.getMap('names').set(`from-${file.deviceId}`, `value ${i}`);
      file.doc.getMap('names').set('shared', file.deviceId);
      expect(file.dirty).toBe(true);
      expect(await file.save()).toBe(true);
    }
    expect(storage.paths()).toEqual(['agac/d1.yjs', 'agac/d2.yjs', 'agac/d3.yjs']);

    for (const file of devices) await file.merge(await storage.list('agac'));
    const reader = deviceDoc(storage, 'd4');
    expect(await reader.load()).toBe(true);
    const expected = names(reader);
    expect(Object.keys(expected).sort()).toEqual(['from-d1', 'from-d2', 'from-d3', 'shared']);
    for (const file of devices) expect(names(file)).toEqual(expected);
    // Merged updates are not local changes: nobody needs to save again.
    for (const file of devices) expect(file.dirty).toBe(false);
    expect(reader.dirty).toBe(false);
    expect(await reader.save()).toBe(false);
  });

  it('reads each file once per signature and ignores names that are not its documents', async () => {
    const storage = new MemoryFolderStorage();
    const writer = deviceDoc(storage, 'd1');
    writer.doc.getMap('names').set('a', '1');
    await writer.save();
    storage.put('agac/notes.txt', Uint8Array.of(1));
    storage.put('sayfalar/p/d2.yjs', encodeFrame({}, Y.encodeStateAsUpdate(new Y.Doc())));
    const reader = deviceDoc(storage, 'd2');
    const listing = [...(await storage.list('agac')), ...(await storage.list('sayfalar', true))];
    expect(await reader.merge(listing)).toBe(true);
    expect(storage.calls.read).toBe(1);
    expect(await reader.merge(listing)).toBe(false);
    expect(storage.calls.read).toBe(1);
  });

  it('asks for every file of the folder before the first read answers, and merges them all', async () => {
    const storage = new MemoryFolderStorage();
    for (const device of ['d1', 'd2', 'd3']) {
      const writer = deviceDoc(storage, device);
      writer.doc.getMap('names').set(device, device);
      await writer.save();
    }
    const read = storage.read.bind(storage);
    const asked: string[] = [];
    let answer!: () => void;
    const gate = new Promise<void>((resolve) => (answer = resolve));
    storage.read = async (path) => {
      asked.push(path);
      await gate;
      return read(path);
    };
    const reader = deviceDoc(storage, 'd1');
    const loading = reader.load();
    await vi.waitFor(() => expect(asked).toHaveLength(3));
    answer();
    expect(await loading).toBe(true);
    expect(names(reader)).toEqual({ d1: 'd1', d2: 'd2', d3: 'd3' });
    expect(reader.seen.size).toBe(3);
  });

  it('skips an unreadable file, keeps loading the rest, and retries it only when its signature changes', async () => {
    const storage = new MemoryFolderStorage();
    const other = deviceDoc(storage, 'd2');
    other.doc.getMap('names').set('b', '2');
    await other.save();
    const good = storage.files.get('agac/d2.yjs')!.bytes;
    storage.put('agac/d2.yjs', good.subarray(0, good.length - 3)); // truncated
    storage.put('agac/d3.yjs', encodeFrame({ cihaz: 'd3', zaman: 1 }, Uint8Array.of(0xff, 0xff, 0xff, 0xff))); // not an update
    const third = deviceDoc(storage, 'd5');
    third.doc.getMap('names').set('c', '3');
    await third.save();

    const reader = deviceDoc(storage, 'd1');
    await reader.load();
    expect(names(reader)).toEqual({ c: '3' });
    expect([...reader.unreadable.keys()].sort()).toEqual(['agac/d2.yjs', 'agac/d3.yjs']);
    const reads = storage.calls.read;
    await reader.load();
    expect(storage.calls.read).toBe(reads);

    storage.put('agac/d2.yjs', good);
    expect(await reader.load()).toBe(true);
    expect(names(reader)).toEqual({ b: '2', c: '3' });
    expect(reader.unreadable.has('agac/d2.yjs')).toBe(false);
    expect(storage.calls.read).toBe(reads + 1);
  });

  it('marks a file it cannot read, an empty one and one with a cut-off update unreadable, applies nothing of them and saves none of it', async () => {
    const storage = new MemoryFolderStorage();
    const good = deviceDoc(storage, 'd2');
    good.doc.getMap('names').set('good', 'g');
    await good.save();
    const leaking = new Y.Doc();
    leaking.getMap('names').set('leak', 'sızan');
    leaking.getMap('names').delete('leak');
    leaking.getMap('names').set('other', 'sızan');
    const update = Y.encodeStateAsUpdate(leaking);
    storage.put('agac/kesik.yjs', encodeFrame({ cihaz: 'kesik', zaman: 1 }, update.subarray(0, update.length - 1)));
    storage.put('agac/bos.yjs', new Uint8Array(0));
    storage.put('agac/boru.yjs', Uint8Array.of(1));
    storage.readFailures.set('agac/boru.yjs', 'Dosya okunamadı: agac/boru.yjs: Permission denied (os error 13)');

    const reader = deviceDoc(storage, 'd1');
    expect(await reader.load()).toBe(true);
    expect(names(reader)).toEqual({ good: 'g' });
    expect([...reader.unreadable.keys()].sort()).toEqual(['agac/boru.yjs', 'agac/bos.yjs', 'agac/kesik.yjs']);
    reader.doc.getMap('names').set('mine', 'm');
    expect(await reader.save()).toBe(true);
    const saved = new Y.Doc();
    Y.applyUpdate(saved, decodeFrame(storage.files.get('agac/d1.yjs')!.bytes)!.data);
    expect(saved.getMap('names').toJSON()).toEqual({ good: 'g', mine: 'm' });

    // Readable again once the file is replaced.
    storage.readFailures.clear();
    storage.put('agac/kesik.yjs', encodeFrame({ cihaz: 'kesik', zaman: 2 }, update));
    await reader.load();
    expect(names(reader)).toEqual({ good: 'g', mine: 'm', other: 'sızan' });
    expect([...reader.unreadable.keys()].sort()).toEqual(['agac/boru.yjs', 'agac/bos.yjs']);
  });

  it('never writes over its own file that does not decode: blocked without a place to keep it, else copied aside first', async () => {
    const torn = Uint8Array.of(0x4b, 0x56, 0x59, 0x31, 9);
    for (const keepAside of [false, true]) {
      const storage = new MemoryFolderStorage();
      storage.put('agac/d1.yjs', torn);
      const kept: string[] = [];
      const file = new DeviceFileDoc({
        storage,
        dir: 'agac',
        device: 'd1',
        onOwnSetAside: keepAside ? async (aside) => void kept.push(aside) : undefined,
      });
      await file.load();
      file.doc.getMap('names').set('mine', 'm');
      if (!keepAside) {
        expect(file.blocked).toBe(true);
        expect(await file.save()).toBe(false);
        expect(storage.paths()).toEqual(['agac/d1.yjs']);
        expect(storage.files.get('agac/d1.yjs')!.bytes).toEqual(torn);
        continue;
      }
      expect(kept).toEqual([expect.stringMatching(/^agac\/d1\.yjs\.bozuk-\d+$/)]);
      expect(storage.files.get(kept[0])!.bytes).toEqual(torn);
      expect(file.blocked).toBe(false);
      expect(await file.save()).toBe(true);
      expect(decodeFrame(storage.files.get('agac/d1.yjs')!.bytes)).not.toBeNull();
      // The copy is no document of the folder: loading again neither merges nor copies it.
      await file.load();
      expect(storage.paths()).toEqual(['agac/d1.yjs', kept[0]]);
    }
  });

  it('rewrites the own file from the merged state after someone else changed it', async () => {
    const storage = new MemoryFolderStorage();
    const own = deviceDoc(storage, 'd1');
    await own.load();
    own.doc.getMap('names').set('mine', 'x');
    await own.save();
    const onDirty = vi.fn();
    own.onDirty = onDirty;

    // A sync download replaces d1's file with a state that also holds another device's change.
    const outside = new Y.Doc();
    Y.applyUpdate(outside, decodeFrame(storage.files.get('agac/d1.yjs')!.bytes)!.data);
    outside.getMap('names').set('theirs', 'y');
    storage.put('agac/d1.yjs', encodeFrame({ cihaz: 'd1', zaman: 2 }, Y.encodeStateAsUpdate(outside)));

    await own.load();
    expect(own.dirty).toBe(true);
    expect(onDirty).toHaveBeenCalledTimes(1);
    expect(await own.save()).toBe(true);
    const rewritten = new Y.Doc();
    Y.applyUpdate(rewritten, decodeFrame(storage.files.get('agac/d1.yjs')!.bytes)!.data);
    expect(rewritten.getMap('names').toJSON()).toEqual({ mine: 'x', theirs: 'y' });
  });

  it('does not mark its own file dirty when it merely loads it the first time', async () => {
    const storage = new MemoryFolderStorage();
    const first = deviceDoc(storage, 'd1');
    first.doc.getMap('names').set('a', '1');
    await first.save();
    const again = deviceDoc(storage, 'd1');
    await again.load();
    expect(names(again)).toEqual({ a: '1' });
    expect(again.dirty).toBe(false);
  });

  it('never saves while blocked by a file sealed with a closed lock, and merges it once the lock opens', async () => {
    const storage = new MemoryFolderStorage();
    const sealedDoc = new Y.Doc();
    sealedDoc.getMap('names').set('secret', 's');
    storage.put('agac/d2.yjs', sealFrame(LOCK, encodeFrame({ cihaz: 'd2', zaman: 1 }, Y.encodeStateAsUpdate(sealedDoc))));
    const codec = new FakeLockCodec();
    const reader = deviceDoc(storage, 'd1', codec);
    await reader.load();
    expect(reader.blocked).toBe(true);
    expect(reader.sealed.has('agac/d2.yjs')).toBe(true);
    reader.doc.getMap('names').set('local', 'l');
    expect(reader.dirty).toBe(true);
    expect(await reader.save()).toBe(false);
    expect(storage.files.has('agac/d1.yjs')).toBe(false);
    expect(await reader.retrySealed()).toBe(false); // still closed

    codec.openLocks.add(LOCK);
    expect(await reader.retrySealed()).toBe(true);
    expect(reader.blocked).toBe(false);
    expect(names(reader)).toEqual({ secret: 's', local: 'l' });
    expect(await reader.save()).toBe(true);
  });

  it('stops blocking when the sealed file goes away, and tells onBlocked of each change', async () => {
    const storage = new MemoryFolderStorage();
    const reader = deviceDoc(storage, 'd1', new FakeLockCodec());
    const changes: boolean[] = [];
    reader.onBlocked = (blocked) => changes.push(blocked);
    await reader.load();
    storage.put('agac/d2.yjs', sealFrame(LOCK, encodeFrame({ cihaz: 'd2', zaman: 1 }, Y.encodeStateAsUpdate(new Y.Doc()))));
    await reader.load();
    await reader.load();
    expect(reader.blocked).toBe(true);
    reader.doc.getMap('names').set('local', 'l');
    expect(await reader.save()).toBe(false);
    expect(reader.dirty).toBe(true);
    storage.files.delete('agac/d2.yjs');
    await reader.load();
    expect(reader.blocked).toBe(false);
    expect(changes).toEqual([true, false]);
    expect(await reader.save()).toBe(true);
  });

  it('keeps the document dirty when a save fails, and saves it on the next try', async () => {
    const storage = new MemoryFolderStorage();
    const file = deviceDoc(storage, 'd1');
    file.doc.getMap('names').set('a', '1');
    storage.failures.write = 'Dosya yazılamadı: disk dolu';
    await expect(file.save()).rejects.toThrow('disk dolu');
    expect(file.dirty).toBe(true);
    delete storage.failures.write;
    expect(await file.save()).toBe(true);
    expect(file.dirty).toBe(false);
    expect(file.seen.get('agac/d1.yjs')).toBe(`${storage.files.get('agac/d1.yjs')!.bytes.length}:${storage.files.get('agac/d1.yjs')!.mtime}`);
  });

  it('writes the whole state with the device header, so one file alone restores the document', async () => {
    const storage = new MemoryFolderStorage();
    const file = deviceDoc(storage, 'd1');
    for (let i = 0; i < 5; i++) {
      file.doc.getMap('names').set(`k${i}`, `v${i}`);
      await file.save();
    }
    const frame = decodeFrame(storage.files.get('agac/d1.yjs')!.bytes)!;
    expect(Object.keys(frame.meta)).toEqual(['cihaz', 'zaman']);
    expect(frame.meta.cihaz).toBe('d1');
    expect(typeof frame.meta.zaman).toBe('number');
    expect(frame.data).toEqual(file.state());
  });

  it('stops marking changes after close or discard', async () => {
    const storage = new MemoryFolderStorage();
    const discarded = deviceDoc(storage, 'd1');
    discarded.doc.getMap('names').set('a', '1');
    discarded.discard();
    expect(discarded.dirty).toBe(false);
    discarded.doc.getMap('names').set('b', '2');
    expect(discarded.dirty).toBe(false);
    expect(await discarded.save()).toBe(false);
    discarded.touch();
    expect(discarded.dirty).toBe(false);

    const closed = deviceDoc(storage, 'd2');
    closed.doc.getMap('names').set('a', '1');
    const saving = closed.save();
    await closed.close();
    await expect(saving).resolves.toBe(true);
    expect(closed.isClosed).toBe(true);
    expect(await closed.merge(await storage.list('agac'))).toBe(false);
  });

  it('touch forces the next save to rewrite the own file', async () => {
    const storage = new MemoryFolderStorage();
    const file = deviceDoc(storage, 'd1');
    expect(await file.save()).toBe(false);
    file.touch();
    expect(await file.save()).toBe(true);
    expect(storage.files.has('agac/d1.yjs')).toBe(true);
  });
});

describe('plain Yjs interoperability', () => {
  it('writes files that plain Yjs opens, and merges updates that plain Yjs wrote inside a frame', async () => {
    const storage = new MemoryFolderStorage();
    const file = deviceDoc(storage, 'd1');
    file.doc.getText('t').insert(0, 'buradan');
    await file.save();
    const plain = new Y.Doc();
    Y.applyUpdate(plain, decodeFrame(storage.files.get('agac/d1.yjs')!.bytes)!.data);
    expect(plain.getText('t').toString()).toBe('buradan');

    const other = new Y.Doc();
    other.getText('t').insert(0, 'oradan ');
    other.getMap('m').set('k', 1);
    storage.put('agac/yabanci.yjs', encodeFrame({ cihaz: 'yabanci', zaman: Date.now() }, Y.encodeStateAsUpdate(other)));
    await file.load();
    expect(file.doc.getMap('m').get('k')).toBe(1);
    expect(file.doc.getText('t').toString()).toContain('oradan ');
    expect(file.doc.getText('t').toString()).toContain('buradan');
  });
});
