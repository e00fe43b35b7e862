import { describe, expect, it, vi } from 'vitest';
import { readDrawingScene, readEmbeddedScene, SCENE_LIMIT } from './embeddedScene';
import { scenePicture } from './testing/scenePicture';
import { SceneTooLargeError } from './whiteboard';

const SCENE = '{"type":"excalidraw","elements":[{"text":"çizim"}]}';
const bytesOf = async (blob: Blob) => new Uint8Array(await blob.arrayBuffer());

describe('readEmbeddedScene', () => {
  it.each([
    { what: 'a packed scene', picture: () => scenePicture(SCENE), found: { kind: 'scene', text: SCENE } },
    { what: 'an unpacked scene', picture: () => scenePicture(SCENE, { compressed: false }), found: { kind: 'scene', text: SCENE } },
    { what: 'a scene under another keyword', picture: () => scenePicture(SCENE, { keyword: 'Comment' }), found: { kind: 'none' } },
    { what: 'a picture that is no PNG', picture: () => new Blob([SCENE]), found: { kind: 'none' } },
    { what: 'a scene whose packed bytes do not unpack', picture: () => scenePicture(Uint8Array.of(0x78, 0x9c, 0xff, 0xff), { asPacked: true }), found: { kind: 'none' } },
    { what: 'a scene whose text is no UTF-8', picture: () => scenePicture(Uint8Array.of(0xff, 0xfe), { compressed: false }), found: { kind: 'none' } },
  ])('reads $what', async ({ picture, found }) => {
    expect(readEmbeddedScene(await bytesOf(picture()))).toEqual(found);
  });

  it('stops unpacking at the limit: a packed or unpacked scene one byte over it is too large, one at it is read', async () => {
    const at = 'a'.repeat(SCENE_LIMIT);
    const over = at + 'a';
    expect(readEmbeddedScene(await bytesOf(scenePicture(over)))).toEqual({ kind: 'too-large' });
    const read = readEmbeddedScene(await bytesOf(scenePicture(at)));
    expect(read.kind === 'scene' && read.text.length).toBe(SCENE_LIMIT);
    expect(readEmbeddedScene(await bytesOf(scenePicture('a'.repeat(101), { compressed: false })), 100)).toEqual({ kind: 'too-large' });
  });
});

describe('readDrawingScene', () => {
  it('hands the whiteboard the scene text and never a scene beyond the limit', async () => {
    const load = vi.fn(async (scene: Blob) => scene.text());
    await expect(readDrawingScene(scenePicture(SCENE), load)).resolves.toBe(SCENE);
    await expect(readDrawingScene(scenePicture('a'.repeat(101)), load, 100)).rejects.toBeInstanceOf(SceneTooLargeError);
    await expect(readDrawingScene(new Blob(['no scene']), load)).rejects.not.toBeInstanceOf(SceneTooLargeError);
    expect(load).toHaveBeenCalledTimes(1);
  });
});
