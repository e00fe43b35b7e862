// @vitest-environment jsdom
import { getSchema } from '@tiptap/core';
import { describe, expect, test } from 'vitest';
import * as Y from 'yjs';
import { pageEditorExtensions, PLACEHOLDER_TEXT } from './pageEditorExtensions';
import { docOf, pageDocOf, pageEditors, paragraph } from './testing/pageEditorHarness';

const pages = pageEditors();

const schema = getSchema(pageEditorExtensions(new Y.Doc(), { onEditDrawing: null }));
const defaults = (spec: { attrs?: Record<string, { default?: unknown }> }) => Object.fromEntries(Object.entries(spec.attrs ?? {}).map(([name, attr]) => [name, attr.default]));

describe('stored schema', () => {
  test('extensions come in their fixed order', () => {
    expect(pageEditorExtensions(new Y.Doc(), { onEditDrawing: null }).map((extension) => extension.name)).toEqual([
      'starterKit',
      'highlight',
      'taskList',
      'taskItem',
      'tableKit',
      'font',
      'image',
      'placeholder',
      'pageSearch',
      'paragraphNumbers',
      'caretBlock',
      'collaboration',
      'readOnlyGuard',
    ]);
  });

  test.each([
    ['doc', 'block+', undefined, {}],
    ['paragraph', 'inline*', 'block', {}],
    ['heading', 'inline*', 'block', { level: 1 }],
    ['blockquote', 'block+', 'block', {}],
    ['bulletList', 'listItem+', 'block list', {}],
    ['orderedList', 'listItem+', 'block list', { start: 1, type: null }],
    ['listItem', 'paragraph block*', undefined, {}],
    ['taskList', 'taskItem+', 'block list', {}],
    ['taskItem', 'paragraph block*', undefined, { checked: false }],
    ['codeBlock', 'text*', 'block', { language: null }],
    ['horizontalRule', undefined, 'block', {}],
    ['hardBreak', undefined, 'inline', {}],
    ['image', undefined, 'block', { src: null, alt: null, title: null, width: null, height: null, drawing: null }],
    ['table', 'tableRow+', 'block', {}],
    ['tableRow', '(tableCell | tableHeader)*', undefined, {}],
    ['tableHeader', 'block+', undefined, { colspan: 1, rowspan: 1, colwidth: null }],
    ['tableCell', 'block+', undefined, { colspan: 1, rowspan: 1, colwidth: null }],
    ['text', undefined, 'inline', {}],
  ])('node %s: content %s, group %s, attributes %o', (name, content, group, attrs) => {
    const type = schema.nodes[name];
    expect(type.spec.content).toBe(content);
    expect(type.spec.group).toBe(group);
    expect(defaults(type.spec)).toEqual(attrs);
  });

  test('exactly these node and mark types exist', () => {
    expect(Object.keys(schema.nodes).sort()).toEqual(
      ['blockquote', 'bulletList', 'codeBlock', 'doc', 'hardBreak', 'heading', 'horizontalRule', 'image', 'listItem', 'orderedList', 'paragraph', 'table', 'tableCell', 'tableHeader', 'tableRow', 'taskItem', 'taskList', 'text'].sort(),
    );
    expect(Object.keys(schema.marks).sort()).toEqual(['bold', 'code', 'font', 'highlight', 'italic', 'link', 'strike', 'underline']);
    expect(defaults(schema.marks.highlight.spec)).toEqual({ color: 'yellow' });
    expect(defaults(schema.marks.font.spec)).toEqual({ family: null, size: null });
    expect(Object.keys(defaults(schema.marks.link.spec))).toEqual(['href', 'target', 'rel', 'class', 'title']);
    expect(schema.nodes.image.spec.draggable).toBe(true);
    expect(schema.nodes.image.isInline).toBe(false);
    expect(schema.nodes.codeBlock.spec.marks).toBe('');
  });

  test('headings stop at level 3', () => {
    expect(schema.nodes.heading.spec.parseDOM?.map((rule) => rule.tag)).toEqual(['h1', 'h2', 'h3']);
  });
});

describe('page editor', () => {
  test('the editable element is labelled and does not spell-check', async () => {
    const editor = await pages.open(docOf(paragraph()));
    expect(editor.view.dom.getAttribute('aria-label')).toBe('Sayfa içeriği');
    expect(editor.view.dom.getAttribute('spellcheck')).toBe('false');
  });

  test('the placeholder shows in the first paragraph of an empty page only', async () => {
    const editor = await pages.open(docOf(paragraph()));
    const first = () => editor.view.dom.querySelector('p');
    expect(first()?.getAttribute('data-placeholder')).toBe(PLACEHOLDER_TEXT);
    editor.commands.setContent(docOf(paragraph('text'), paragraph()));
    editor.commands.setTextSelection(editor.state.doc.content.size - 1);
    const placeholders = [...editor.view.dom.querySelectorAll('[data-placeholder]')].map((element) => element.getAttribute('data-placeholder'));
    expect(placeholders.filter((text) => text !== '')).toEqual([]);
  });

  test('headings above 3, a level-4 command and HTML h4 do not make level-4 headings', async () => {
    const editor = await pages.open(docOf(paragraph()));
    expect(editor.commands.setHeading({ level: 4 as 1 })).toBe(false);
    editor.commands.setContent('<h3>three</h3><h4>four</h4>');
    expect(editor.getJSON().content?.map((node) => [node.type, node.attrs?.level])).toEqual([
      ['heading', 3],
      ['paragraph', undefined],
    ]);
  });

  test('typed addresses become https links', async () => {
    const editor = await pages.open(docOf(paragraph('see ')));
    editor.view.dispatch(editor.state.tr.insertText('ornek.com.tr ', 5));
    const link = editor.state.doc.firstChild!.child(1).marks.find((mark) => mark.type.name === 'link');
    expect(link?.attrs.href).toBe('https://ornek.com.tr');
  });

  test('Ctrl+Shift+H highlights in yellow and Ctrl+Z undoes through the document binding', async () => {
    const editor = await pages.open(docOf(paragraph('mark me')));
    editor.commands.setTextSelection({ from: 1, to: 5 });
    // keyCode as browsers send it: the keymap falls back to it for shifted letters.
    const press = (key: string, shiftKey: boolean) =>
      editor.view.dom.dispatchEvent(new KeyboardEvent('keydown', { key, keyCode: key.toUpperCase().charCodeAt(0), ctrlKey: true, shiftKey, bubbles: true, cancelable: true }));
    press('H', true);
    expect(editor.state.doc.firstChild!.firstChild!.marks.map((mark) => [mark.type.name, mark.attrs.color])).toEqual([['highlight', 'yellow']]);
    press('z', false);
    expect(editor.state.doc.firstChild!.firstChild!.marks).toEqual([]);
    press('y', false);
    expect(editor.state.doc.firstChild!.firstChild!.marks).toHaveLength(1);
  });

  test('a task check box is labelled with its item’s own text', async () => {
    const editor = await pages.open(
        docOf({
          type: 'taskList',
          content: [
            { type: 'taskItem', attrs: { checked: true }, content: [paragraph('süt al'), { type: 'taskList', content: [{ type: 'taskItem', content: [paragraph('yarım litre')] }] }] },
            { type: 'taskItem', content: [paragraph()] },
          ],
        }),
    );
    const labels = [...editor.view.dom.querySelectorAll('input[type="checkbox"]')].map((box) => box.getAttribute('aria-label'));
    expect(labels).toEqual(['Yapıldı olarak işaretle: süt al', 'Yapıldı olarak işaretle: yarım litre', 'Yapıldı olarak işaretle: boş madde']);
    expect(editor.getHTML()).toContain('<li data-checked="true" data-type="taskItem">');
  });

  test('a read-only editor takes no change from commands, but still shows what the page document receives', async () => {
    const doc = pageDocOf(docOf(paragraph('okunan')));
    const editor = await pages.open(doc);
    editor.setEditable(false);
    editor.commands.setTextSelection({ from: 1, to: 4 });
    editor.chain().toggleBold().run();
    editor.commands.insertContentAt(1, 'yazılmaz ');
    editor.commands.insertTable({ rows: 2, cols: 2 });
    expect(editor.getJSON()).toEqual(docOf(paragraph('okunan')));
    expect(doc.getXmlFragment('default').toString()).toBe('<paragraph>okunan</paragraph>');

    const merged = new Y.XmlElement('paragraph');
    merged.insert(0, [new Y.XmlText('başka cihazdan')]);
    doc.getXmlFragment('default').insert(1, [merged]);
    expect(editor.getJSON()).toEqual(docOf(paragraph('okunan'), paragraph('başka cihazdan')));

    editor.setEditable(true);
    editor.commands.insertContentAt(1, 'yazılır ');
    expect(doc.getXmlFragment('default').toString()).toContain('yazılır okunan');
  });

  test('the page always ends with a paragraph', async () => {
    const editor = await pages.open(docOf(paragraph('x')));
    editor.commands.setTextSelection(editor.state.doc.content.size - 1);
    editor.commands.insertTable({ rows: 3, cols: 3, withHeaderRow: true });
    expect(editor.state.doc.lastChild?.type.name).toBe('paragraph');
  });
});
