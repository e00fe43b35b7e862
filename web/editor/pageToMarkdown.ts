/** A node of the editor's JSON form of a page, as far as the Markdown form reads it. */
export interface MarkdownNode {
  type: string;
  attrs?: Record<string, unknown>;
  content?: MarkdownNode[];
  text?: string;
  marks?: { type: string; attrs?: Record<string, unknown> }[];
}

/** A sticky note of the page, as far as the Markdown form reads it. */
export interface MarkdownSticky {
  kind?: unknown;
  text?: unknown;
}

/** What {@link pageToMarkdown} writes. */
export interface PageMarkdownInput {
  title: string;
  /** The editor's JSON form of the page content (a `doc` node). */
  doc: MarkdownNode | null | undefined;
  stickies: readonly MarkdownSticky[];
  /** Prefix for image links that have no scheme, so that they work outside the program. */
  origin?: string;
  /** Maps every image `src` to the link written instead (the backup points them into the archive). */
  imageUrl?: (src: string) => string;
}

/** Title written for a page without one. */
export const UNTITLED_PAGE = 'Adsız sayfa';

/**
 * Whether a list may follow a paragraph line directly. A numbered list that does not start at 1
 * cannot interrupt a paragraph: on the next line it would be read as more of the paragraph.
 */
function interruptsParagraph(node: MarkdownNode): boolean {
  if (node.type === 'bulletList' || node.type === 'taskList') return true;
  return node.type === 'orderedList' && (Number(node.attrs?.start) || 1) === 1;
}

/** Backslash before every character that would otherwise start Markdown inline syntax. */
function escapeText(text: string): string {
  return text.replace(/[\\`*_[\]<]/g, '\\$&');
}

/**
 * Keeps a paragraph from being read as a heading, quotation, list item, rule, setext underline or
 * fence. Every line is guarded, not only the first: after a hard break the same syntax would
 * interrupt the paragraph.
 */
function escapeBlockStart(text: string): string {
  return text
    .split('\n')
    .map((line) =>
      line
        .replace(/^(\s*)(#{1,6}(?=\s|$)|>|[-+](?=\s|$)|~~~|(?:-+|=+)(?=\s*$))/, '$1\\$2')
        .replace(/^(\s*\d+)([.)](?=\s|$))/, '$1\\$2'),
    )
    .join('\n');
}

/** A link target with its parentheses percent-encoded, so that none ends or unbalances it. */
function linkTarget(target: string): string {
  return target.replace(/\(/g, '%28').replace(/\)/g, '%29');
}

/** Line feeds, with the white space before them, replaced by `by`. */
function joinLines(text: string, by: string): string {
  return text.replace(/[^\S\n]*\n/g, by);
}

class MarkdownWriter {
  constructor(private readonly options: PageMarkdownInput) {}

  imageReference(attrs: Record<string, unknown> | undefined): string {
    const src = attrs?.src;
    if (typeof src !== 'string' || src === '') return '';
    const { origin, imageUrl } = this.options;
    let target: string;
    if (imageUrl) target = imageUrl(src);
    else if (!origin || /^[a-z][a-z0-9+.-]*:/i.test(src)) target = src;
    else target = origin.replace(/\/+$/, '') + (src.startsWith('/') ? src : `/${src}`);
    const alt = [attrs?.alt, attrs?.title].find((value): value is string => typeof value === 'string' && value !== '') ?? '';
    return `![${escapeText(alt)}](${linkTarget(target)})`;
  }

  text(node: MarkdownNode): string {
    const text = node.text ?? '';
    const marks = node.marks ?? [];
    const mark = (type: string) => marks.find((candidate) => candidate.type === type);
    if (mark('code')) {
      const tick = text.includes('`') ? '``' : '`';
      return tick + text + tick;
    }
    const [, lead, core, trail] = /^(\s*)([\s\S]*?)(\s*)$/.exec(text) as RegExpExecArray;
    if (core === '') return text;
    let out = escapeText(core);
    if (mark('bold')) out = `**${out}**`;
    if (mark('italic')) out = `*${out}*`;
    if (mark('strike')) out = `~~${out}~~`;
    if (mark('underline')) out = `<u>${out}</u>`;
    if (mark('highlight')) out = `==${out}==`;
    const link = mark('link');
    if (link) out = `[${out}](${linkTarget(String(link.attrs?.href ?? ''))})`;
    return lead + out + trail;
  }

  inline(content: MarkdownNode[] | undefined): string {
    let out = '';
    for (const node of content ?? []) {
      if (node.type === 'text') out += this.text(node);
      else if (node.type === 'hardBreak') out += '  \n';
      else if (node.type === 'image') out += this.imageReference(node.attrs);
    }
    return out;
  }

  blocks(content: MarkdownNode[] | undefined): string {
    return (content ?? [])
      .map((node) => this.block(node))
      .filter((text) => text !== '')
      .join('\n\n');
  }

  /** An item: its blocks after `prefix`, every further non-empty line indented by `indent` spaces. */
  item(item: MarkdownNode, prefix: string, indent: number = prefix.length): string {
    let body = '';
    let previous: string | null = null;
    for (const child of item.content ?? []) {
      const text = this.block(child);
      if (text === '') continue;
      if (previous !== null) body += previous === 'paragraph' && interruptsParagraph(child) ? '\n' : '\n\n';
      body += text;
      previous = child.type;
    }
    const spaces = ' '.repeat(indent);
    return body
      .split('\n')
      .map((line, i) => (i === 0 ? prefix + line : line === '' ? line : spaces + line))
      .join('\n');
  }

  list(node: MarkdownNode): string {
    const items = node.content ?? [];
    const start = Number(node.attrs?.start) || 1;
    return items
      .map((item, i) => {
        if (node.type === 'orderedList') return this.item(item, `${start + i}. `);
        // The check box is part of the item's text, not of its marker: continuation lines belong
        // under the "- ", as six spaces would make them code or plain text of the first line.
        if (node.type === 'taskList') return this.item(item, item.attrs?.checked ? '- [x] ' : '- [ ] ', 2);
        return this.item(item, '- ');
      })
      .join('\n');
  }

  cell(cell: MarkdownNode): string {
    const parts = (cell.content ?? [])
      .map((block) => (block.type === 'paragraph' ? this.inline(block.content) : this.block(block)))
      .filter((text) => text !== '');
    return joinLines(parts.join('<br>'), '<br>').replace(/\|/g, '\\|');
  }

  table(node: MarkdownNode): string {
    const rows = (node.content ?? []).map((row) => (row.content ?? []).map((cell) => this.cell(cell)));
    const width = Math.max(0, ...rows.map((row) => row.length));
    if (width === 0) return '';
    const line = (cells: string[]) => `| ${[...cells, ...Array<string>(width - cells.length).fill('')].join(' | ')} |`;
    return [line(rows[0]), line(Array<string>(width).fill('---')), ...rows.slice(1).map(line)].join('\n');
  }

  block(node: MarkdownNode): string {
    switch (node.type) {
      case 'paragraph':
        return escapeBlockStart(this.inline(node.content));
      case 'heading': {
        const level = Math.min(6, Math.max(1, Math.trunc(Number(node.attrs?.level)) || 1));
        return `${'#'.repeat(level)} ${joinLines(this.inline(node.content), ' ')}`;
      }
      case 'bulletList':
      case 'orderedList':
      case 'taskList':
        return this.list(node);
      case 'blockquote':
        return this.blocks(node.content)
          .split('\n')
          .map((line) => (line === '' ? '>' : `> ${line}`))
          .join('\n');
      case 'codeBlock': {
        const code = (node.content ?? []).map((child) => child.text ?? '').join('');
        const fence = code.includes('```') ? '````' : '```';
        const language = typeof node.attrs?.language === 'string' ? node.attrs.language : '';
        return `${fence}${language}\n${code}\n${fence}`;
      }
      case 'horizontalRule':
        return '---';
      case 'image':
        return this.imageReference(node.attrs);
      case 'table':
        return this.table(node);
      default:
        return node.content ? this.blocks(node.content) : (node.text ?? '');
    }
  }
}

/**
 * The Markdown form of a page: "# " and the title ("Adsız sayfa" when blank), the content, and,
 * when some sticky note has text, a section listing them; parts separated by a blank line, ending
 * with a line feed. Plain text is escaped so that it reads back as the same text, images link to
 * `imageUrl(src)`, or to `src` made absolute with `origin`.
 */
export function pageToMarkdown(input: PageMarkdownInput): string {
  const writer = new MarkdownWriter(input);
  const title = input.title.trim() === '' ? UNTITLED_PAGE : input.title;
  const parts = [`# ${escapeText(title)}`];
  const body = writer.blocks(input.doc?.content);
  if (body !== '') parts.push(body);
  const stickies = input.stickies.filter((sticky): sticky is { kind?: unknown; text: string } => typeof sticky.text === 'string' && sticky.text.trim() !== '');
  if (stickies.length > 0) {
    parts.push('---', "## Post-it'ler ve metin kutuları");
    parts.push(
      stickies
        .map((sticky) => `${sticky.kind === 'text' ? '- **Metin kutusu:** ' : '- **Post-it:** '}${joinLines(escapeText(sticky.text.trim()), '  \n  ')}`)
        .join('\n'),
    );
  }
  return `${parts.join('\n\n')}\n`;
}
