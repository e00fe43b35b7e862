import { Editor, getSchema, type JSONContent } from '@tiptap/core';
import { prosemirrorJSONToYXmlFragment } from '@tiptap/y-tiptap';
import { afterEach } from 'vitest';
import * as Y from 'yjs';
import { pageEditorOptions } from '../pageEditorOptions';
import { CONTENT_FIELD, pageEditorExtensions, type PageEditorHooks } from '../pageEditorExtensions';

/** jsdom lays nothing out; ProseMirror still asks for rectangles when it scrolls or maps coordinates. */
function stubLayout(): void {
  const empty = () => ({ x: 0, y: 0, top: 0, left: 0, bottom: 0, right: 0, width: 0, height: 0, toJSON: () => ({}) }) as DOMRect;
  const list = () => Object.assign([], { item: () => null }) as unknown as DOMRectList;
  if (!Range.prototype.getBoundingClientRect) Range.prototype.getBoundingClientRect = empty;
  if (!Range.prototype.getClientRects) Range.prototype.getClientRects = list;
  if (!document.elementFromPoint) document.elementFromPoint = () => null;
}

/** A page editor mounted in the test document over `doc`, after the binding's first render. */
export async function mountPageEditor(doc: Y.Doc = new Y.Doc(), hooks: PageEditorHooks = { onEditDrawing: null }): Promise<Editor> {
  stubLayout();
  const element = document.createElement('div');
  document.body.append(element);
  const editor = new Editor({ element, ...pageEditorOptions(doc, hooks) });
  // The binding renders the fragment in a zero-delay timer after the view is created.
  await new Promise((resolve) => setTimeout(resolve, 0));
  editor.on('destroy', () => element.remove());
  return editor;
}

/** A paragraph of plain text, as editor JSON. */
export function paragraph(...content: (string | JSONContent)[]): JSONContent {
  const inline = content.map((part) => (typeof part === 'string' ? { type: 'text', text: part } : part));
  return inline.length === 0 ? { type: 'paragraph' } : { type: 'paragraph', content: inline };
}

/** A document of the given blocks, as editor JSON. */
export function docOf(...blocks: JSONContent[]): JSONContent {
  return { type: 'doc', content: blocks };
}

/** A page document whose content is `content`, as a page stored earlier would be (nothing in any undo history). */
export function pageDocOf(content: JSONContent): Y.Doc {
  const doc = new Y.Doc();
  const schema = getSchema(pageEditorExtensions(new Y.Doc(), { onEditDrawing: null }));
  prosemirrorJSONToYXmlFragment(schema, content, doc.getXmlFragment(CONTENT_FIELD));
  return doc;
}

/**
 * Page editors for the tests of one file, destroyed after each test: `open(content)` mounts an
 * editor over a page stored with that content (or over the given page document).
 */
export function pageEditors(): { open(content: JSONContent | Y.Doc, hooks?: PageEditorHooks): Promise<Editor> } {
  const opened: Editor[] = [];
  afterEach(() => {
    for (const editor of opened.splice(0)) if (!editor.isDestroyed) editor.destroy();
  });
  return {
    async open(content, hooks) {
      const editor = await mountPageEditor(content instanceof Y.Doc ? content : pageDocOf(content), hooks);
      opened.push(editor);
      return editor;
    },
  };
}
