import { PAGE_EDITOR_CSS } from '../../editor';

let installed = false;

/** Puts the editor's own style sheet (fonts, highlight colours, find hits) into the document, once. */
export function installEditorStyle(doc: Document = document): void {
  if (installed) return;
  installed = true;
  const style = doc.createElement('style');
  style.dataset.editor = '';
  style.textContent = PAGE_EDITOR_CSS;
  doc.head.append(style);
}
