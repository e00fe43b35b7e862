import { describe, expect, it } from 'vitest';
import { sandboxPerTest, startApp } from './harness';

describe('the first screen', () => {
  const run = sandboxPerTest();

  it('draws with exactly the font faces the entry document preloads', async () => {
    run.app = await startApp(run.sandbox, { KAVRAK_ACILIS_IZI: '1' });
    await run.app.output.waitFor(/startup-trace page-editable /, 60_000);
    // Each face's file, from its @font-face rule, beside whether the window has loaded it.
    const faces = (await run.app.driver.executeScript(`
      const rules = [...document.styleSheets].flatMap((sheet) => [...sheet.cssRules]).filter((r) => r instanceof CSSFontFaceRule);
      const key = (family, weight, range) => [family.replace(/["']/g, ''), weight, range.replace(/\\s/g, '').toLowerCase()].join('|');
      const status = new Map([...document.fonts].map((f) => [key(f.family, f.weight, f.unicodeRange), f.status]));
      return {
        faces: rules.map((r) => ({
          file: new URL(r.style.getPropertyValue('src').match(/url\\(["']?([^"')]+)/)[1], location.href).pathname,
          status: status.get(key(r.style.getPropertyValue('font-family'), r.style.getPropertyValue('font-weight'), r.style.getPropertyValue('unicode-range'))),
        })),
        preloaded: [...document.querySelectorAll('link[rel=preload][as=font]')].map((l) => new URL(l.href).pathname),
      };`)) as { faces: { file: string; status: string }[]; preloaded: string[] };
    expect(faces.faces.length).toBeGreaterThan(faces.preloaded.length);
    const loaded = faces.faces.filter((f) => f.status === 'loaded').map((f) => f.file);
    expect(loaded.sort()).toEqual([...faces.preloaded].sort());
  });
});
