import MarkdownIt from 'markdown-it';
import { describe, expect, test } from 'vitest';
import { pageToMarkdown, type MarkdownNode, type PageMarkdownInput } from './pageToMarkdown';

const text = (value: string, ...marks: (string | { type: string; attrs?: Record<string, unknown> })[]): MarkdownNode => ({
  type: 'text',
  text: value,
  ...(marks.length ? { marks: marks.map((mark) => (typeof mark === 'string' ? { type: mark } : mark)) } : {}),
});
const p = (...content: (string | MarkdownNode)[]): MarkdownNode => ({ type: 'paragraph', content: content.map((part) => (typeof part === 'string' ? text(part) : part)) });
const hardBreak: MarkdownNode = { type: 'hardBreak' };
const item = (...content: MarkdownNode[]): MarkdownNode => ({ type: 'listItem', content });
const task = (checked: boolean, ...content: MarkdownNode[]): MarkdownNode => ({ type: 'taskItem', attrs: { checked }, content });
const list = (type: string, items: MarkdownNode[], attrs?: Record<string, unknown>): MarkdownNode => ({ type, content: items, ...(attrs ? { attrs } : {}) });
const cell = (type: string, ...content: MarkdownNode[]): MarkdownNode => ({ type, attrs: { colspan: 1, rowspan: 1, colwidth: null }, content });
const row = (...cells: MarkdownNode[]): MarkdownNode => ({ type: 'tableRow', content: cells });
const image = (attrs: Record<string, unknown>): MarkdownNode => ({ type: 'image', attrs });

/** The page body alone: the Markdown after the title line. */
function body(blocks: MarkdownNode[], options: Partial<PageMarkdownInput> = {}): string {
  const markdown = pageToMarkdown({ title: 'T', doc: { type: 'doc', content: blocks }, stickies: [], ...options });
  expect(markdown.startsWith('# T\n\n')).toBe(true);
  return markdown.slice('# T\n\n'.length);
}

// html: true so that <u> and the <br> of table cells come through as the elements they stand for.
const commonMark = new MarkdownIt({ html: true });
const parse = (markdown: string) => commonMark.render(markdown).trim();

describe('pageToMarkdown body', () => {
  // Each case: the blocks, the exact Markdown written, and what a CommonMark reader makes of it.
  const cases: { name: string; blocks: MarkdownNode[]; options?: Partial<PageMarkdownInput>; markdown: string; html: string }[] = [
    {
      name: 'escapes inline syntax characters',
      blocks: [p('a*b_c [d] <e> `f` \\g # h > i')],
      markdown: 'a\\*b\\_c \\[d\\] \\<e> \\`f\\` \\\\g # h > i\n',
      html: '<p>a*b_c [d] &lt;e&gt; `f` \\g # h &gt; i</p>',
    },
    {
      name: 'escapes a numbered start before its full stop or parenthesis',
      blocks: [p('1. not a list'), p('  12) neither')],
      markdown: '1\\. not a list\n\n  12\\) neither\n',
      html: '<p>1. not a list</p>\n<p>12) neither</p>',
    },
    {
      name: 'escapes a heading, quotation or bullet start',
      blocks: [p('# not a heading'), p('###### six'), p('####### seven'), p('>quote'), p('- dash'), p('+ plus'), p('-no space')],
      markdown: '\\# not a heading\n\n\\###### six\n\n####### seven\n\n\\>quote\n\n\\- dash\n\n\\+ plus\n\n-no space\n',
      html: '<p># not a heading</p>\n<p>###### six</p>\n<p>####### seven</p>\n<p>&gt;quote</p>\n<p>- dash</p>\n<p>+ plus</p>\n<p>-no space</p>',
    },
    {
      name: 'guards every line of a paragraph, and bare markers, rules, underlines and fences',
      blocks: [
        p(text('# '), text('bold', 'bold'), hardBreak, '# second', hardBreak, '---', hardBreak, '===', hardBreak, '2.', hardBreak, '-'),
        p('---'),
        p('~~~ fence'),
        p('#'),
      ],
      markdown: '\\# **bold**  \n\\# second  \n\\---  \n\\===  \n2\\.  \n\\-\n\n\\---\n\n\\~~~ fence\n\n\\#\n',
      html: '<p># <strong>bold</strong><br>\n# second<br>\n---<br>\n===<br>\n2.<br>\n-</p>\n<p>---</p>\n<p>~~~ fence</p>\n<p>#</p>',
    },
    {
      name: 'wraps marks in their fixed order, white space outside',
      blocks: [
        p(
          text(' all ', 'bold', 'italic', 'strike', 'underline', 'highlight', { type: 'link', attrs: { href: 'https://x.test/a_(b)' } }),
          'and ',
          text('code`tick', 'code', 'bold'),
          ' ',
          text('a*b', 'code'),
          text('   '),
        ),
      ],
      markdown: ' [==<u>~~***all***~~</u>==](https://x.test/a_%28b%29) and ``code`tick`` `a*b`   \n',
      html: '<p><a href="https://x.test/a_%28b%29">==<u><s><em><strong>all</strong></em></s></u>==</a> and <code>code`tick</code> <code>a*b</code></p>',
    },
    {
      name: 'headings: level clamped, line breaks become spaces, no block-start escape',
      blocks: [
        { type: 'heading', attrs: { level: 2 }, content: [text('one'), hardBreak, text('two*')] },
        { type: 'heading', attrs: { level: 9 }, content: [text('deep')] },
        { type: 'heading', attrs: { level: 0 }, content: [text('1. top')] },
      ],
      markdown: '## one two\\*\n\n###### deep\n\n# 1. top\n',
      html: '<h2>one two*</h2>\n<h6>deep</h6>\n<h1>1. top</h1>',
    },
    {
      name: 'nested lists: list after a paragraph on the next line, indentation by prefix width',
      blocks: [
        list('bulletList', [item(p('a'), list('orderedList', [item(p('b')), item(p('c'), p('c2'))], { start: 1, type: null })), item(p('d'), list('bulletList', [item(p('e'))]))]),
        list('orderedList', [item(p('zero start'))], { start: 0 }),
      ],
      markdown: '- a\n  1. b\n  2. c\n\n     c2\n- d\n  - e\n\n1. zero start\n',
      html:
        '<ul>\n<li>a\n<ol>\n<li>\n<p>b</p>\n</li>\n<li>\n<p>c</p>\n<p>c2</p>\n</li>\n</ol>\n</li>\n<li>d\n<ul>\n<li>e</li>\n</ul>\n</li>\n</ul>\n' +
        '<ol>\n<li>zero start</li>\n</ol>',
    },
    {
      name: 'a numbered sub-list not starting at 1 is set off from the paragraph by a blank line',
      blocks: [list('bulletList', [item(p('a'), list('orderedList', [item(p('b')), item(p('c'))], { start: 9 }))])],
      markdown: '- a\n\n  9. b\n  10. c\n',
      html: '<ul>\n<li>\n<p>a</p>\n<ol start="9">\n<li>b</li>\n<li>c</li>\n</ol>\n</li>\n</ul>',
    },
    {
      name: 'task items, checked and not, with a nested task list and a second paragraph',
      blocks: [list('taskList', [task(true, p('done')), task(false, p('open'), list('taskList', [task(false, p('sub'))]), p('more')), task(false, p())])],
      markdown: '- [x] done\n- [ ] open\n  - [ ] sub\n\n  more\n- [ ] \n',
      html: '<ul>\n<li>\n<p>[x] done</p>\n</li>\n<li>\n<p>[ ] open</p>\n<ul>\n<li>[ ] sub</li>\n</ul>\n<p>more</p>\n</li>\n<li>\n<p>[ ]</p>\n</li>\n</ul>',
    },
    {
      name: 'blockquote lines, with empty lines as a bare marker',
      blocks: [{ type: 'blockquote', content: [p('a'), p('- b')] }],
      markdown: '> a\n>\n> \\- b\n',
      html: '<blockquote>\n<p>a</p>\n<p>- b</p>\n</blockquote>',
    },
    {
      name: 'code blocks: language, raw text, a longer fence around three backticks',
      blocks: [
        { type: 'codeBlock', attrs: { language: 'ts' }, content: [text('const a = `*x*`;\n# b')] },
        { type: 'codeBlock', attrs: { language: null }, content: [text('```\ninner\n```')] },
      ],
      markdown: '```ts\nconst a = `*x*`;\n# b\n```\n\n````\n```\ninner\n```\n````\n',
      html: '<pre><code class="language-ts">const a = `*x*`;\n# b\n</code></pre>\n<pre><code>```\ninner\n```\n</code></pre>',
    },
    {
      name: 'horizontal rule between paragraphs',
      blocks: [p('a'), { type: 'horizontalRule' }, p('b')],
      markdown: 'a\n\n---\n\nb\n',
      html: '<p>a</p>\n<hr>\n<p>b</p>',
    },
    {
      name: 'tables: header row, "|" escaped, line breaks and extra blocks as <br>, short rows padded',
      blocks: [
        {
          type: 'table',
          content: [
            row(cell('tableHeader', p('a|b')), cell('tableHeader', p('c'))),
            row(cell('tableCell', p('line', hardBreak, 'break'), p(), list('bulletList', [item(p('x'))]))),
            row(cell('tableCell', p('1. y')), cell('tableCell', p(text('z', 'bold')))),
          ],
        },
        { type: 'table', content: [] },
      ],
      markdown: '| a\\|b | c |\n| --- | --- |\n| line<br>break<br>- x |  |\n| 1. y | **z** |\n',
      html:
        '<table>\n<thead>\n<tr>\n<th>a|b</th>\n<th>c</th>\n</tr>\n</thead>\n<tbody>\n' +
        '<tr>\n<td>line<br>break<br>- x</td>\n<td></td>\n</tr>\n<tr>\n<td>1. y</td>\n<td><strong>z</strong></td>\n</tr>\n</tbody>\n</table>',
    },
    {
      name: 'images without origin: source as stored, alt else title, ")" encoded, none without src',
      blocks: [image({ src: '/api/files/a', alt: 'A [x]', title: 'T' }), image({ src: 'https://x.test/p(1).png', alt: null, title: 'Only title' }), image({ src: null, alt: 'gone' }), p('x')],
      markdown: '![A \\[x\\]](/api/files/a)\n\n![Only title](https://x.test/p%281%29.png)\n\nx\n',
      html: '<p><img src="/api/files/a" alt="A [x]"></p>\n<p><img src="https://x.test/p%281%29.png" alt="Only title"></p>\n<p>x</p>',
    },
    {
      name: 'images with origin: relative sources made absolute, schemes kept',
      blocks: [image({ src: '/api/files/a' }), image({ src: 'api/files/b' }), image({ src: 'HTTPS://x.test/c.png' }), p('in ', image({ src: '/api/files/d', alt: 'd' }), ' text')],
      options: { origin: 'https://app.test//' },
      markdown: '![](https://app.test/api/files/a)\n\n![](https://app.test/api/files/b)\n\n![](HTTPS://x.test/c.png)\n\nin ![d](https://app.test/api/files/d) text\n',
      html:
        '<p><img src="https://app.test/api/files/a" alt=""></p>\n<p><img src="https://app.test/api/files/b" alt=""></p>\n' +
        '<p><img src="HTTPS://x.test/c.png" alt=""></p>\n<p>in <img src="https://app.test/api/files/d" alt="d"> text</p>',
    },
    {
      name: 'images through the mapping, which wins over the origin',
      blocks: [image({ src: '/api/files/a', alt: 'a' })],
      options: { origin: 'https://app.test', imageUrl: (src: string) => `../resimler/${src.slice(11)}.png` },
      markdown: '![a](../resimler/a.png)\n',
      html: '<p><img src="../resimler/a.png" alt="a"></p>',
    },
    {
      name: 'empty blocks are dropped, unknown blocks render their children',
      blocks: [p(), { type: 'details', content: [p('inside')] }, p(text('   ')), p('end')],
      markdown: 'inside\n\n   \n\nend\n',
      html: '<p>inside</p>\n<p>end</p>',
    },
  ];

  test.each(cases)('$name', ({ blocks, options, markdown, html }) => {
    const written = body(blocks, options);
    expect(written).toBe(markdown);
    expect(parse(written)).toBe(html);
  });
});

describe('pageToMarkdown page', () => {
  test('title, body and sticky notes, joined by blank lines and ending with a line feed', () => {
    const markdown = pageToMarkdown({
      title: 'Plan *v2*',
      doc: { type: 'doc', content: [p('Body')] },
      stickies: [
        { kind: 'note', text: '  first  \nsecond_line \n' },
        { kind: 'text', text: 'a box' },
        { kind: 'note', text: '   ' },
        { kind: 'note' },
      ],
    });
    expect(markdown).toBe(
      "# Plan \\*v2\\*\n\nBody\n\n---\n\n## Post-it'ler ve metin kutuları\n\n- **Post-it:** first  \n  second\\_line\n- **Metin kutusu:** a box\n",
    );
    expect(parse(markdown)).toBe(
      "<h1>Plan *v2*</h1>\n<p>Body</p>\n<hr>\n<h2>Post-it'ler ve metin kutuları</h2>\n<ul>\n" +
        '<li><strong>Post-it:</strong> first<br>\nsecond_line</li>\n<li><strong>Metin kutusu:</strong> a box</li>\n</ul>',
    );
  });

  test.each([
    { title: '', doc: null, stickies: [], markdown: '# Adsız sayfa\n' },
    { title: '  ', doc: { type: 'doc', content: [p()] }, stickies: [{ kind: 'note', text: ' ' }], markdown: '# Adsız sayfa\n' },
    { title: 'Only stickies', doc: { type: 'doc', content: [] }, stickies: [{ kind: 'text', text: 'x' }], markdown: "# Only stickies\n\n---\n\n## Post-it'ler ve metin kutuları\n\n- **Metin kutusu:** x\n" },
  ])('untitled and empty pages: $markdown', ({ title, doc, stickies, markdown }) => {
    expect(pageToMarkdown({ title, doc, stickies })).toBe(markdown);
  });
});
