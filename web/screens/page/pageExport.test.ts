// @vitest-environment jsdom
import type { Editor } from '@tiptap/core';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { storeWith } from '../testing/testStore';
import { appOrigin, downloadMarkdown, printInLightTheme } from './pageExport';

const outcome = vi.hoisted(() => ({ next: null as unknown }));
vi.mock('../saveOrDownload', () => ({
  saveOrDownload: vi.fn(async (name: string, blob: Blob) => {
    if (outcome.next instanceof Error) throw outcome.next;
    return { ...(outcome.next as object), name, text: await blob.text(), type: blob.type };
  }),
}));

afterEach(() => vi.restoreAllMocks());

const editor = {
  getJSON: () => ({ type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'text', text: 'Gövde' }] }] }),
} as unknown as Editor;

describe('page export', () => {
  it.each([
    [{ kind: 'saved', path: '/ev/Not.md' }, 'Kaydedildi: /ev/Not.md', 'info'],
    [{ kind: 'downloaded' }, 'Markdown dosyası indirildi.', 'info'],
    [new Error('Dosya kaydedilemedi.'), 'Dosya kaydedilemedi.', 'error'],
  ])('tells how the Markdown file went: %j', async (next, text, kind) => {
    outcome.next = next;
    const { store } = storeWith({});
    await downloadMarkdown(store, editor, 'Not: 1?', []);
    expect(store.getState().toasts.map((t) => [t.text, t.kind])).toEqual([[text, kind]]);
  });

  it('names the file from the title and writes the page', async () => {
    const { saveOrDownload } = await import('../saveOrDownload');
    outcome.next = { kind: 'cancelled' };
    const { store } = storeWith({});
    await downloadMarkdown(store, editor, 'Not: 1?', [{ id: 'a', kind: 'note', text: 'Kutu' }]);
    const answer = await vi.mocked(saveOrDownload).mock.results.at(-1)!.value;
    expect(answer).toMatchObject({ name: 'Not 1.md', type: 'text/markdown;charset=utf-8' });
    expect(answer.text).toContain('# Not: 1?\n\nGövde');
    expect(answer.text).toContain('- **Post-it:** Kutu');
    expect(store.getState().toasts).toEqual([]);
  });

  it('prints in the light theme and puts the theme back', () => {
    const root = document.documentElement;
    root.setAttribute('data-theme', 'dark');
    let during: string | null = null;
    window.print = () => {
      during = root.getAttribute('data-theme');
    };
    printInLightTheme(root);
    expect(during).toBe('light');
    expect(root.getAttribute('data-theme')).toBe('dark');
  });

  it('writes the origin of a custom scheme', () => {
    expect(appOrigin({ protocol: 'velinto:', host: 'app' })).toBe('velinto://app');
  });
});
