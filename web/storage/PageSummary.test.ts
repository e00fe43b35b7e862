import { describe, expect, it } from 'vitest';
import * as Y from 'yjs';
import { pageImages, pageText, summarizePage } from './PageSummary';

const IMAGE = '0f8fad5b-d9cb-469f-a165-70867728950e';

function element(name: string, children: (Y.XmlElement | Y.XmlText)[] = [], attributes: Record<string, string> = {}): Y.XmlElement {
  const node = new Y.XmlElement(name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  node.insert(0, children);
  return node;
}

function text(value: string): Y.XmlText {
  const node = new Y.XmlText();
  node.insert(0, value);
  return node;
}

function docWith(...nodes: Y.XmlElement[]): Y.Doc {
  const doc = new Y.Doc();
  doc.getXmlFragment('default').insert(0, nodes);
  return doc;
}

describe('page text', () => {
  it('walks the content: text runs, hard breaks, one line feed after each element, cleaned up', () => {
    const formatted = new Y.XmlText();
    const doc = docWith(
      element('heading', [text('  Başlık  ')]),
      element('paragraph', [text('bir'), element('hardBreak'), text('iki\t ')]),
      element('paragraph'),
      element('paragraph'),
      element('paragraph'),
      element('taskList', [element('taskItem', [element('paragraph', [formatted])], { checked: 'false' })]),
    );
    formatted.insert(0, 'kalın');
    formatted.insert(5, ' ve düz', {});
    formatted.format(0, 5, { bold: {} });
    formatted.insertEmbed(5, { resim: true });
    expect(pageText(doc)).toBe('Başlık\nbir\niki\n\nkalın ve düz');
  });

  it('is empty for an empty page', () => {
    expect(pageText(new Y.Doc())).toBe('');
  });
});

describe('page images', () => {
  it('collects the lower-cased ids of image elements with a files URL, each once', () => {
    const doc = docWith(
      element('image', [], { src: `/api/files/${IMAGE.toUpperCase()}` }),
      element('paragraph', [element('image', [], { src: `/api/files/${IMAGE}` })]),
      element('image', [], { src: 'https://example.com/a.png' }),
      element('image', [], { src: `/api/files/${IMAGE}?x=1` }),
      element('resim', [], { src: '/api/files/11111111-2222-4333-8444-555555555555' }),
      element('image', [], { src: '/api/files/11111111-2222-4333-8444-555555555555' }),
    );
    expect(pageImages(doc)).toEqual([IMAGE, '11111111-2222-4333-8444-555555555555']);
  });
});

describe('summarizePage', () => {
  it('reads stickies with defaults, counts notes only, and folds body and sticky texts for search', () => {
    const doc = docWith(element('paragraph', [text('İSTANBUL gezisi')]));
    const stickies = doc.getMap('stickies');
    stickies.set('a', { kind: 'note', color: 'pink', text: 'Çarşı', pinned: true, z: 3 });
    stickies.set('b', { kind: 'text', text: 'x'.repeat(4100) });
    stickies.set('c', { pinned: 'yes', color: 5 });
    stickies.set('d', 'not an object');
    stickies.set('e', [1, 2]);
    const summary = summarizePage(doc);
    expect(summary.stickies).toEqual([
      { id: 'a', kind: 'note', color: 'pink', text: 'Çarşı', pinned: true },
      { id: 'b', kind: 'text', color: 'yellow', text: 'x'.repeat(4000), pinned: false },
      { id: 'c', kind: 'note', color: 'yellow', text: '', pinned: false },
    ]);
    expect(summary.stickyCount).toBe(2);
    expect(summary.text).toBe('İSTANBUL gezisi');
    expect(summary.bodySearch).toBe(`istanbul gezisi\ncarsi\n${'x'.repeat(4000)}\n`);
    expect(summary.images).toEqual([]);
  });
});
