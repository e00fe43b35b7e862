import { describe, expect, it } from 'vitest';
import { decodeFrame, encodeFrame, frameLock } from '../storage/frame';
import { mergeDocFiles } from './mergeDocFiles';
import { fakeInnerFrame, fakeSealedFile as sealFrame } from './testing/fakeSealedFile';
import { FakeSyncKeyring } from './testing/FakeSyncKeyring';
import { wordsFile, wordsOf } from './testing/syncFixtures';

const keyring = new FakeSyncKeyring();
keyring.open.add('acik');
const base = wordsFile(['ortak']);
const more = wordsFile(['yeni'], base, 2);
const junk = new TextEncoder().encode('bozuk');

/** The words of a plain or (fake) sealed file. */
function words(bytes: Uint8Array): string[] {
  const lock = frameLock(bytes);
  return wordsOf(typeof lock === 'string' ? fakeInnerFrame(bytes) : bytes);
}

describe('mergeDocFiles', () => {
  it.each([
    ['remote has news', base, more, { localStale: true, remoteStale: false }, ['ortak', 'yeni'], null],
    ['local has news', more, base, { localStale: false, remoteStale: true }, ['ortak', 'yeni'], null],
    ['both have news', wordsFile(['a'], base, 3), wordsFile(['b'], base, 4), { localStale: true, remoteStale: true }, ['a', 'b', 'ortak'], null],
    ['same content', base, wordsFile([], base), { localStale: false, remoteStale: false }, ['ortak'], null],
    ['no local file', null, more, { localStale: true, remoteStale: false }, ['ortak', 'yeni'], null],
    ['local is no frame', junk, more, { localStale: true, remoteStale: false }, ['ortak', 'yeni'], null],
    ['remote is no frame', more, junk, { localStale: false, remoteStale: true }, ['ortak', 'yeni'], null],
    ['sealed remote with news, open lock', base, sealFrame('acik', more), { localStale: true, remoteStale: false }, ['ortak', 'yeni'], 'acik'],
    ['sealed remote, same content', base, sealFrame('acik', base), { localStale: true, remoteStale: false }, ['ortak'], 'acik'],
    ['sealed local, same content', sealFrame('acik', base), base, { localStale: false, remoteStale: true }, ['ortak'], 'acik'],
    ['identical sealed copies, closed lock', sealFrame('kapali', base), sealFrame('kapali', base), { localStale: false, remoteStale: false }, null, 'kapali'],
  ] as const)('%s', async (_, local, remote, flags, expected, lock) => {
    const merged = await mergeDocFiles(local, remote, 'B', keyring, 1234);
    expect(merged && { localStale: merged.localStale, remoteStale: merged.remoteStale }).toEqual(flags);
    const lockOf = frameLock(merged!.bytes);
    expect(lockOf).toBe(lock);
    if (expected) expect(words(merged!.bytes)).toEqual(expected);
  });

  it('stamps a new merge with this device and time, sealed with the local lock first', async () => {
    const merged = await mergeDocFiles(sealFrame('acik', wordsFile(['a'], base, 3)), sealFrame('ikinci', wordsFile(['b'], base, 4)), 'B', withSecond(), 1234);
    expect(frameLock(merged!.bytes)).toBe('acik');
    expect(decodeFrame(fakeInnerFrame(merged!.bytes)!)!.meta).toEqual({ cihaz: 'B', zaman: 1234 });
  });

  it.each([
    ['neither is a frame', junk, junk],
    ['a closed lock', base, sealFrame('kapali', more)],
    ['a payload that is no document', encodeFrame({ cihaz: 'A' }, Uint8Array.of(255, 255, 255, 255)), base],
  ])('is impossible with %s', async (_, local, remote) => {
    expect(await mergeDocFiles(local, remote, 'B', keyring)).toBeNull();
  });
});

function withSecond(): FakeSyncKeyring {
  const ring = new FakeSyncKeyring();
  ring.open.add('acik');
  ring.open.add('ikinci');
  return ring;
}
