import { describe, expect, it } from 'vitest';
import * as Y from 'yjs';
import { summarizePage, type PageSummary } from './PageSummary';
import { searchPages, TitleFolds } from './searchPages';
import type { PageView } from './TreeCore';

interface Fixture {
  title?: string;
  text?: string;
  stickies?: string[];
  contentUpdatedAt?: string | null;
}

function build(fixtures: Fixture[]): { pages: PageView[]; summaries: Map<string, PageSummary> } {
  const pages: PageView[] = [];
  const summaries = new Map<string, PageSummary>();
  fixtures.forEach((fixture, i) => {
    const id = `p${i}`;
    pages.push({ id, sectionId: 's', parentId: null, title: fixture.title ?? '', position: i, stickyCount: 0, updatedAt: '', contentUpdatedAt: fixture.contentUpdatedAt ?? null });
    const doc = new Y.Doc();
    for (const line of (fixture.text ?? '').split('\n')) {
      const paragraph = new Y.XmlElement('paragraph');
      doc.getXmlFragment('default').push([paragraph]);
      paragraph.insert(0, [new Y.XmlText(line)]);
    }
    (fixture.stickies ?? []).forEach((text, n) => doc.getMap('stickies').set(`n${n}`, { text }));
    summaries.set(id, summarizePage(doc));
  });
  return { pages, summaries };
}

function search(query: string, fixtures: Fixture[]) {
  const { pages, summaries } = build(fixtures);
  return searchPages(query, pages, summaries, new TitleFolds());
}

describe('searchPages', () => {
  it('finds nothing for a query shorter than 2 characters once trimmed', () => {
    const pages = [{ title: 'a', text: 'a b c' }];
    expect(search('a', pages)).toEqual([]);
    expect(search('  b  ', pages)).toEqual([]);
    expect(search('', pages)).toEqual([]);
  });

  it('folds Turkish letters: istanbul finds İSTANBUL, ŞEHİR finds şehir', () => {
    expect(search('istanbul', [{ title: 'İSTANBUL' }]).map((hit) => [hit.id, hit.where])).toEqual([['p0', 'title']]);
    expect(search('ŞEHİR', [{ text: 'güzel bir şehir' }]).map((hit) => hit.match)).toEqual(['şehir']);
  });

  it('cuts the snippet from the original text at the folded match, with at most 50 before and 90 after', () => {
    const lead = 'İĞÜŞÖÇ \t  '.repeat(6);
    const text = `${lead}Çalışma Planı\n\nburada ${'x'.repeat(100)}`;
    const [hit] = search('calisma plani', [{ title: 'Not', text }]);
    const at = lead.length;
    expect(hit).toEqual({
      id: 'p0',
      sectionId: 's',
      title: 'Not',
      where: 'text',
      before: `…${text.slice(at - 50, at)}`.replace(/\s+/g, ' '),
      match: 'Çalışma Planı',
      after: text.slice(at + 13, at + 13 + 90).replace(/\s+/g, ' '),
    });
    expect(search('ığüşöç', [{ text: 'İĞÜŞÖÇ' }])[0]).toMatchObject({ before: '', match: 'İĞÜŞÖÇ', after: '' });
  });

  it('takes the snippet from the first sticky that holds the query, and calls it a sticky hit unless the title matched', () => {
    const sticky = `${'a'.repeat(60)} Hatırlatma ${'b'.repeat(100)}`;
    const pages = [{ title: 'Liste', text: 'gövde', stickies: ['ilgisiz', sticky, 'hatırlatma ikinci'] }];
    const [hit] = search('hatirlatma', pages);
    expect(hit).toMatchObject({ where: 'sticky', before: sticky.slice(21, 61), match: 'Hatırlatma', after: sticky.slice(71, 151) });
    expect(search('liste', [{ title: 'Liste', stickies: ['liste burada'] }])[0]).toMatchObject({ where: 'title', match: 'liste' });
  });

  it('shows the beginning of the text when only the title matched', () => {
    const text = `Giriş\n\n${'k'.repeat(200)}`;
    expect(search('başlık', [{ title: 'Başlık', text }])[0]).toMatchObject({ where: 'title', before: '', match: '', after: `Giriş ${'k'.repeat(113)}` });
  });

  it('puts title hits first, then the most recently edited, and answers at most 40', () => {
    const hits = search('elma', [
      { text: 'elma', contentUpdatedAt: '2024-01-02T00:00:00.000Z' },
      { title: 'Elma', contentUpdatedAt: '2023-01-01T00:00:00.000Z' },
      { text: 'elma', contentUpdatedAt: null },
      { text: 'elma', contentUpdatedAt: '2024-03-01T00:00:00.000Z' },
      { text: 'armut' },
    ]);
    expect(hits.map((hit) => hit.id)).toEqual(['p1', 'p3', 'p0', 'p2']);
    expect(search('elma', Array.from({ length: 45 }, () => ({ text: 'elma' })))).toHaveLength(40);
  });

  it('searches only the first 100 characters of a long query', () => {
    const phrase = 'ç'.repeat(100);
    expect(search(`${phrase}zzz`, [{ text: `önce ${phrase} sonra` }])[0]).toMatchObject({ match: phrase, after: ' sonra' });
  });
});
