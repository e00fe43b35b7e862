import { getSchema, type JSONContent } from '@tiptap/core';
import type { Node as ProseMirrorNode } from '@tiptap/pm/model';
import * as Y from 'yjs';
import { pageEditorExtensions } from '../pageEditorExtensions';

/** The page schema, for tests that need documents but no editor. */
export const pageSchema = getSchema(pageEditorExtensions(new Y.Doc(), { onEditDrawing: null }));

/** A page document node from editor JSON. */
export function pageNode(json: JSONContent): ProseMirrorNode {
  return pageSchema.nodeFromJSON(json);
}
