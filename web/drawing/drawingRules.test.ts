import { describe, expect, it } from 'vitest';
import { maxDrawingWidth, placedWidth, relativeSize } from './drawingWidth';
import { exportScale } from './exportScale';
import { MERMAID_UNSUPPORTED, parseMermaidToExcalidraw } from './mermaidUnsupported';
import { pngWidth } from './pictureWidth';
import { sceneVersion } from './whiteboard';

describe('the pixel scale of a drawing picture', () => {
  it.each([
    { width: 3000, height: 400, scale: 2 },
    { width: 5000, height: 400, scale: 1 },
    { width: 4000, height: 4000, scale: 2 }, // twice the side is 8000: not above the limit
    { width: 4001, height: 10, scale: 1 },
    { width: 300, height: 4500, scale: 1 }, // the larger side counts, tall ones too
    { width: 24, height: 24, scale: 2 },
  ])('$width × $height → $scale', ({ width, height, scale }) => {
    expect(exportScale(width, height)).toBe(scale);
  });
});

describe('the width a drawing is placed at', () => {
  it.each([
    { what: 'narrower than the editor keeps its own width', exportWidth: 300, editor: 700, factor: 1, width: 300 },
    { what: 'wider than the editor gets the editor’s width', exportWidth: 1500, editor: 700, factor: 1, width: 700 },
    { what: 'in an editor narrower than 120 gets 120', exportWidth: 1500, editor: 80, factor: 1, width: 120 },
    { what: 'a fraction of a pixel is rounded', exportWidth: 300.6, editor: 700, factor: 1, width: 301 },
    { what: 'shrunk to half keeps half of the new width', exportWidth: 500, editor: 700, factor: 0.5, width: 250 },
    { what: 'a relative size never passes the editor', exportWidth: 1000, editor: 700, factor: 0.9, width: 700 },
  ])('$what', ({ exportWidth, editor, factor, width }) => {
    expect(placedWidth(exportWidth, maxDrawingWidth(editor), factor)).toBe(width);
  });

  it.each([
    { what: 'shown at half its natural width', oldWidth: 200, pictureWidth: 800, factor: 0.5 },
    { what: 'shown at its natural width', oldWidth: 400, pictureWidth: 800, factor: 1 },
    { what: 'no width in the page', oldWidth: null, pictureWidth: 800, factor: 1 },
    { what: 'a width that is no number', oldWidth: '200', pictureWidth: 800, factor: 1 },
    { what: 'the picture was not measured', oldWidth: 200, pictureWidth: null, factor: 1 },
    { what: 'a picture of no width', oldWidth: 200, pictureWidth: 0, factor: 1 },
  ])('relative size: $what → $factor', ({ oldWidth, pictureWidth, factor }) => {
    expect(relativeSize(oldWidth, pictureWidth)).toBe(factor);
  });
});

describe('scene version', () => {
  it('adds the versions of every element, deleted ones included', () => {
    expect(sceneVersion([])).toBe(0);
    expect(sceneVersion([{ version: 3, isDeleted: false }, { version: 4, isDeleted: true }])).toBe(7);
  });
});

describe('the PNG width', () => {
  const header = (width: number) => {
    const bytes = new Uint8Array(24);
    bytes.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52]);
    new DataView(bytes.buffer).setUint32(16, width);
    return bytes;
  };

  it('is read from the header, and only from a PNG', () => {
    expect(pngWidth(header(1624))).toBe(1624);
    expect(pngWidth(header(70000))).toBe(70000);
    expect(pngWidth(header(1624).subarray(0, 20))).toBeNull();
    expect(pngWidth(new Uint8Array([0xff, 0xd8, 0xff, 0xe0, ...new Array(20).fill(0)]))).toBeNull();
  });
});

describe('the Mermaid converter stand-in', () => {
  it.each(['flowchart TD\n  A --> B', 'sequenceDiagram\n  A->>B: hi', '', 'not mermaid at all'])('refuses %j with the message', async (text) => {
    await expect(parseMermaidToExcalidraw(text)).rejects.toThrow(MERMAID_UNSUPPORTED);
  });
});
